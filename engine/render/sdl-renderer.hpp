#pragma once
// The SDL implementation of the renderer: one SDL_Renderer drawing either into an
// offscreen surface (software) or a window (through a frame texture, so the last frame
// can be read back at any time).
#include <cstdint>
#include <map>
#include <memory>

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
    bool capture(const DisplayObject& object, const std::string& path, const Bounds& area,
                 int quarterTurns = 0) override;
    ImageInfo imageInfo(const std::string& path) override;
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
    };
    void drawCachedGroup(const CachedGroup& group, const Affine& t, float alpha);
    void trimGroupCaches();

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
    Bounds target_;                    // pixels of the current target, for culling
    DamageTracker damage_, scratchDamage_;
    std::vector<PixelRect> damageLastFrame_;
    bool passActive_ = false;          // drawing one damaged area of the frame
    PixelRect pass_;                   // that area
    Bounds passBounds_;
    SDL_Texture* passTarget_ = nullptr;  // where the area is drawn: the frame, or the scratch
    SDL_Texture* scratch_ = nullptr;   // software renderer: the frame's size, drawn areas only
    bool software_ = false;            // SDL's software renderer (clips scaled copies inexactly)
    bool showWhole_ = true;            // software window: the next frame sends all its pixels
    bool rasterise_ = true;
    long long frameNumber_ = 0;
    long long triangles_ = 0;
    long long trianglesLastFrame_ = 0;
};

}  // namespace engine
