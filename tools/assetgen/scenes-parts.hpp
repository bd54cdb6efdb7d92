/*
 * Declares thirteen painters with one shared signature, so a dispatcher can pick one by category
 * and pass canvas, random source and variant straight through. They return void, so a painter has
 * no result through which to reject a variant.
 */
#pragma once
// The category painters behind drawScene.
#include "tools/assetgen/canvas.hpp"

namespace assetgen {

void drawLandscape(Canvas& c, Rng& rng, int variant);
void drawNature(Canvas& c, Rng& rng, int variant);
void drawChristmas(Canvas& c, Rng& rng, int variant);
void drawAnimals(Canvas& c, Rng& rng, int variant);
void drawButterflies(Canvas& c, Rng& rng, int variant);
void drawSpiders(Canvas& c, Rng& rng, int variant);
void drawSeaLife(Canvas& c, Rng& rng, int variant);
void drawCars(Canvas& c, Rng& rng, int variant);
void drawUrban(Canvas& c, Rng& rng, int variant);
void drawUniverse(Canvas& c, Rng& rng, int variant);
void drawMusic(Canvas& c, Rng& rng, int variant);
void drawBalloons(Canvas& c, Rng& rng, int variant);
void drawFireworks(Canvas& c, Rng& rng, int variant);

}  // namespace assetgen
