#pragma once
// The shape model of a puzzle piece: side values, piece codes and the outline polygon.
// The game draws pieces through these polygons and the asset generator rasterises the
// mask and outline images from the very same polygons, so both always agree.
#include <optional>
#include <string>
#include <vector>

namespace tilsora {

// Side values -2..2: 0 is a straight picture edge, 1 and 2 the two profile kinds that
// protrude ("M"), -1 and -2 their exact negatives ("F").
struct PieceSides {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const PieceSides&) const = default;
};

std::string sideCode(int value);             // -2 "F2", -1 "F1", 0 "B0", 1 "M1", 2 "M2"; "" when out of range
std::optional<int> parseSideCode(const std::string& code);
std::string pieceCode(const PieceSides& s);  // "top-bottom-left-right", e.g. "B0-M1-B0-F2"
std::optional<PieceSides> parsePieceCode(const std::string& code);

// The 576 codes that can occur on grids of at least 3 x 3 pieces: a side is "B0" only on
// the picture's edge, so at most two adjacent sides (a corner) are straight.
std::vector<std::string> allPieceCodes();

struct ShapePoint {
    float x, y;
    bool operator==(const ShapePoint&) const = default;
};

// Cell geometry in the units of the 180 x 180 shape image, centre at (0, 0).
inline constexpr float kCellHalf = 50.0f;     // the cell spans -50..50 on both axes
inline constexpr float kShapeHalf = 90.0f;    // the shape image spans -90..90
inline constexpr float kMaxReach = 40.0f;     // a profile never reaches further beyond a side

// One side's profile in edge coordinates: t runs 0..100 along the side in its canonical
// direction (vertical sides top to bottom, horizontal sides left to right) and n is the
// offset outwards from the cell. End points (t 0 and 100) are not included. The points of
// value -v are those of v with n negated, bit for bit.
struct ProfilePoint {
    float t, n;
};
std::vector<ProfilePoint> sideProfile(int value);

// Closed outline, clockwise on screen (y down), starting at the top-left corner; the last
// point is not repeated. Every coordinate is a multiple of 1/256, so a neighbour's shared
// side maps onto this one exactly after shifting by one cell (100 units).
std::vector<ShapePoint> pieceOutline(const PieceSides& s);

}  // namespace tilsora
