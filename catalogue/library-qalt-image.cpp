/*
 * Turns picture names into images, picture sizes into scale factors, and a point into the places
 * of a three-picture pile. New() stores the box sizes that GetScaleFactor reads, so it has to run
 * before any scaling: until then both boxes are 0 by 0 and a picture with a real size gets factors
 * of 0. The pile offsets depend on s_ instead, which the constructor fixes and New() leaves alone.
 */
#include "catalogue/library-qalt-image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/system/random.hpp"

namespace tilsora {

std::string pictureNumber(int n) {
    // snprintf rather than concatenation, which sets off a false bounds warning in
    // optimised builds
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return digits;
}

QaltImage::QaltImage(engine::Display* display, const QaltFs& files, float contentWidth, float contentHeight,
                     std::function<std::int64_t()> epochSeconds)
    : display_(display),
      files_(files),
      s_(std::min(contentHeight / 500.f, contentWidth / 850.f)),
      epochSeconds_(std::move(epochSeconds)) {}

// Height comes before width in each pair here, the reverse of the constructor's order; all are
// floats, so a swap compiles unnoticed.
void QaltImage::New(float contentHeight, float contentWidth, float topMargin, float thumbHeight, float thumbWidth,
                    float fullHeight, float fullWidth) {
    contentH_ = contentHeight;
    contentW_ = contentWidth;
    top_ = topMargin;
    thumbH_ = thumbHeight;
    thumbW_ = thumbWidth;
    fullH_ = fullHeight;
    fullW_ = fullWidth;
}

std::shared_ptr<engine::Image> QaltImage::LoadImage(const std::string& name, DirectoryKind dir) const {
    if (!display_) return nullptr;
    return display_->newImage(files_.absolutePath(std::string(kPuzzleImagesFolder) + name, dir));
}

std::pair<float, float> QaltImage::GetScaleFactor(float width, float height, float rotation, Box box,
                                                  bool keepProportions) const {
    const float bw = box == Box::Thumbnail ? thumbW_ : fullW_;
    const float bh = box == Box::Thumbnail ? thumbH_ : fullH_;
    if (width <= 0 || height <= 0) return {1.f, 1.f};
    // fmod and fabs make -90 and 450 count as quarter turns, where the picture's height runs along
    // the box's width. A 1000 by 500 picture at 90 in a 200 by 150 box gives 0.4 and 0.15, and
    // keeping proportions takes 0.15 for both. Other angles are measured as if upright.
    const float r = std::fabs(std::fmod(rotation, 360.f));
    float fx, fy;
    if (r == 90 || r == 270) {
        fx = bw / height;
        fy = bh / width;
    } else {
        fx = bw / width;
        fy = bh / height;
    }
    if (keepProportions) fx = fy = std::min(fx, fy);
    return {fx, fy};
}

void QaltImage::ScaleImage(engine::SizedObject& object, Box box) const {
    const auto [fx, fy] = GetScaleFactor(object, box, true);
    object.xScale = fx;
    object.yScale = fy;
}

int QaltImage::randomSet() const {
    // Seeded again at every call: piles made in the same second get the same set.
    engine::Random r(std::uint32_t(epochSeconds_ ? epochSeconds_() : 0));
    return int(r.random(1, 2));
}

std::array<engine::Vec2, 3> QaltImage::CreateRandomPositions(float x, float y, int set) const {
    // Any value but 1 or 2 means a random pick. Set 2 is set 1 mirrored left to right.
    if (set != 1 && set != 2) set = randomSet();
    const float s = s_;
    if (set == 1) return {engine::Vec2{x, y}, engine::Vec2{x - 20 * s, y - 15 * s}, engine::Vec2{x + 25 * s, y - 20 * s}};
    return {engine::Vec2{x, y}, engine::Vec2{x + 20 * s, y - 15 * s}, engine::Vec2{x - 25 * s, y - 20 * s}};
}

}  // namespace tilsora
