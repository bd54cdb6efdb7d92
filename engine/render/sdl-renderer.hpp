#pragma once
// The SDL implementation of the renderer: one SDL_Renderer drawing either into an
// offscreen surface (software) or a window (through a frame texture, so the last frame
// can be read back at any time).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/damage-region.hpp"
#include "engine/render/mesh-builder.hpp"
#include "engine/render/renderer.hpp"

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class CachedGroup;
class FontService;
class TextureCache;
class TextCache;

class SdlRenderer final : public Renderer {
public:
    static std::unique_ptr<SdlRenderer> offscreen(const ViewTransform& view);
    static std::unique_ptr<SdlRenderer> window(const ViewTransform& view, const WindowOptions& options);
    ~SdlRenderer() override;

    const ViewTransform& view() const override { return view_; }
    void resize(int pixelWidth, int pixelHeight) override;
    void draw(const DisplayObject& root) override;
    void drawChanges(const DisplayObject& root) override;
    void invalidate() override { damage_.invalidate(); }
    void exposed() override { showWhole_ = true; }
    bool screenshot(const std::string& pngPath) override;
    bool capture(const DisplayObject& object, const std::string& path) override;
    bool capture(const DisplayObject& object, const std::string& path, const Bounds& area) override;
    ImageInfo imageInfo(const std::string& path) override;
    ImageInfo imageInfoShown(const std::string& path, float w, float h) override;
    ImageInfo imageSize(const std::string& path) override;
    void takeOverDecodes(std::shared_ptr<ImageDecodes> decodes) override;
    std::shared_ptr<const TextMetrics> textMetrics() override;
    int textureCount() const override;
    long long trianglesLastFrame() const override { return trianglesLastFrame_; }
    SDL_Renderer* sdlRenderer() override { return renderer_; }
    SDL_Window* sdlWindow() override { return window_; }

    // Builds the vertex arrays of a subtree without rasterising (for measurement); returns
    // the triangle count.
    long long buildOnly(const DisplayObject& root);
    // The areas the last frame drew (the whole target for a full frame; none when nothing
    // changed).
    const std::vector<PixelRect>& damageLastFrame() const { return damageLastFrame_; }
    // Image textures alive of files whose path holds `part`, and the textures kept at the
    // pixel scale (cached groups, outline bands, stretched images), for measurement.
    int textureCountWith(const std::string& part) const;
    int pixelCacheCount() const { return int(groupCaches_.size() + bandCaches_.size() + scaledCaches_.size()); }

private:
    SdlRenderer();
    bool makeOffscreenTarget(int w, int h);
    bool makeFrameTexture();
    void makeCaches();
    void dropScratch();

    // Records every object that will be drawn, with what decides its pixels.
    void collect(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha, DamageTracker& into);
    void frame(const DisplayObject& root, bool whole);
    void present();
    Affine stageBase(const DisplayObject& root) const;
    void drawNode(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha, bool forceVisible);
    void drawShape(const Rect& r, const Affine& t, float alpha);
    void drawImage(const Image& img, const Affine& t, float alpha);
    void drawText(const Text& text, const Affine& t, float alpha);
    void drawLine(const Line& line, const Affine& t, float alpha);
    void placeholder(const Image& img, const Affine& t, float alpha);
    void submit(SDL_Texture* texture, bool blend);
    bool onTarget(const Affine& t, Bounds local, float margin) const;
    // Cached groups (cached-group.cpp): their subtree kept in a texture while it stays the same.
    struct GroupCache {
        GroupCache() = default;
        GroupCache(const GroupCache&) = delete;
        GroupCache& operator=(const GroupCache&) = delete;
        ~GroupCache();
        std::weak_ptr<const DisplayObject> owner;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t signature = 0;
        long long lastUsed = 0;
        // the drawn parts of the texture: opaque runs are copied, the rest blended
        bool tiled = false;
        std::vector<SDL_Rect> opaqueTiles, blendedTiles;
    };
    void drawCachedGroup(const CachedGroup& group, const Affine& t, float alpha);
    void trimGroupCaches();
    // Band images upright on the target (pixel-cache.cpp): the band drawn once at this scale
    // and alpha into a texture, then shown each frame as a few whole-pixel copies of its
    // inked parts. False when the image has to be drawn as triangles.
    struct BandKey {
        std::string path;
        const Mask* mask = nullptr;
        float scaleX = 0, scaleY = 0;  // pixels per unit
        float rect[4] = {}, centre[2] = {}, maskScale[2] = {};
        int alpha = 0;
        auto operator<=>(const BandKey&) const = default;
    };
    struct BandCache {
        BandCache() = default;
        BandCache(const BandCache&) = delete;
        BandCache& operator=(const BandCache&) = delete;
        ~BandCache();
        std::shared_ptr<const Mask> mask;  // held, so no other mask takes its address
        SDL_Texture* texture = nullptr;
        int left = 0, top = 0;             // of the texture, in pixels from the image's origin
        std::vector<SDL_Rect> tiles;       // the parts with ink, in texture pixels
        long long lastUsed = 0;
    };
    bool drawBandCached(const Image& img, SDL_Texture* texture, const Affine& t, float alpha);
    // Large images drawn upright at another size than their file's (pixel-cache.cpp): kept
    // at the size they are drawn at, so each frame copies pixels one to one instead of
    // stretching them (and, for translucent ones, blends only the parts not opaque).
    struct ScaledCache {
        ScaledCache() = default;
        ScaledCache(const ScaledCache&) = delete;
        ScaledCache& operator=(const ScaledCache&) = delete;
        ~ScaledCache();
        SDL_Texture* texture = nullptr;
        std::vector<SDL_Rect> opaqueTiles, blendedTiles;
        long long lastUsed = 0;
    };
    bool drawScaledCached(const Image& img, SDL_Texture* texture, bool opaque, const Affine& t);
    void trimBandCaches();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;   // offscreen target
    SDL_Texture* frame_ = nullptr;     // window: the frame drawn into, then shown
    bool videoHeld_ = false;
    ViewTransform view_;
    std::shared_ptr<FontService> fonts_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<TextCache> texts_;
    Mesh mesh_;
    SnappedTriangulations snapped_;
    std::map<const DisplayObject*, GroupCache> groupCaches_;
    std::map<BandKey, BandCache> bandCaches_;
    std::map<std::tuple<std::string, int, int>, ScaledCache> scaledCaches_;
    Bounds target_;                    // pixels of the current target, for culling
    DamageTracker damage_, scratchDamage_;
    std::vector<PixelRect> damageLastFrame_;
    bool passActive_ = false;          // drawing one damaged area of the frame
    PixelRect pass_;                   // that area
    Bounds passBounds_;
    SDL_Texture* passTarget_ = nullptr;  // where the area is drawn: the frame, or the scratch
    SDL_Texture* scratch_ = nullptr;   // software renderer: the frame's size, drawn areas only
    bool software_ = false;            // SDL's software renderer: clips scaled copies inexactly and
                                       // rasterises whole texels per vertex
    bool showWhole_ = true;            // software window: the next frame sends all its pixels
    bool rasterise_ = true;
    int groupRenders_ = 0;             // cached groups being drawn into their textures just now
    long long frameNumber_ = 0;
    long long triangles_ = 0;
    long long trianglesLastFrame_ = 0;
};

}  // namespace engine
