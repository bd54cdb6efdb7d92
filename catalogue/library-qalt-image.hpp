#pragma once
// Loading pictures from the picture folders, scaling them to thumbnail or full size and
// laying out the top three pictures of a category as a pile of photos.
//
// A thumbnail is always the picture file itself drawn small: callers give the image the
// size it is shown at, so the renderer decodes no more pixels than the screen shows.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "catalogue/library-qalt-fs.hpp"
#include "engine/display/display-object.hpp"
#include "engine/render/display.hpp"

namespace tilsora {

inline constexpr const char* kPuzzleImagesFolder = "images/puzzleImages/";

// A picture's number in its title, two digits at least ("Animals01", "My Custom Puzzles12").
std::string pictureNumber(int n);

// The "Create Your Own Puzzle" tile of the menu shows its two cards side by side, each this
// share of a thumbnail's size, so that both read whole; the camera card on the left.
inline constexpr float kCreateCardShare = 0.6f;
struct CreateCardPlaces {
    engine::Vec2 camera, album;
};
// Around the pile's place (x, y), for cards cardWidth wide.
inline CreateCardPlaces createCardPlaces(float x, float y, float cardWidth) {
    const float half = 0.5f * cardWidth + 0.03f * cardWidth / kCreateCardShare;
    return {{x - half, y}, {x + half, y}};
}

class QaltImage {
public:
    enum class Box { Thumbnail, FullImage };

    // The pile scale comes from the content size given here (s = min(h / 500, w / 850));
    // epochSeconds seeds the choice of pile set.
    QaltImage(engine::Display* display, const QaltFs& files, float contentWidth, float contentHeight,
              std::function<std::int64_t()> epochSeconds);

    // Sets the configuration (the last call wins).
    void New(float contentHeight, float contentWidth, float topMargin, float thumbHeight, float thumbWidth,
             float fullHeight, float fullWidth);

    // The picture from "images/puzzleImages/" + name at its natural size.
    std::shared_ptr<engine::Image> LoadImage(const std::string& name, DirectoryKind dir = DirectoryKind::Resources) const;

    // Factors that bring an object of the given size (and rotation) into the box.
    std::pair<float, float> GetScaleFactor(float width, float height, float rotation, Box box, bool keepProportions = true) const;
    std::pair<float, float> GetScaleFactor(const engine::SizedObject& object, Box box, bool keepProportions = true) const {
        return GetScaleFactor(object.width, object.height, object.rotation, box, keepProportions);
    }
    std::pair<float, float> GetScaleFactorForThumbnail(const engine::SizedObject& o, bool keep = true) const {
        return GetScaleFactor(o, Box::Thumbnail, keep);
    }
    std::pair<float, float> GetScaleFactorForFullImage(const engine::SizedObject& o, bool keep = true) const {
        return GetScaleFactor(o, Box::FullImage, keep);
    }
    void ScaleImage(engine::SizedObject& object, Box box) const;
    void ScaleImageForThumbnailSize(engine::SizedObject& object) const { ScaleImage(object, Box::Thumbnail); }

    // Where the top three pictures of a pile lie around (x, y); set 1 or 2, or 0 for one
    // picked at random from a generator seeded with the whole seconds of the clock.
    std::array<engine::Vec2, 3> CreateRandomPositions(float x, float y, int set = 0) const;
    // The set CreateRandomPositions picks when given none.
    int randomSet() const;

    float pileScale() const { return s_; }
    float thumbWidth() const { return thumbW_; }
    float thumbHeight() const { return thumbH_; }

private:
    engine::Display* display_;
    QaltFs files_;
    float s_;
    std::function<std::int64_t()> epochSeconds_;
    float thumbW_ = 0, thumbH_ = 0, fullW_ = 0, fullH_ = 0, top_ = 0, contentW_ = 0, contentH_ = 0;
};

}  // namespace tilsora
