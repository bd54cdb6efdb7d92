#pragma once
// The SDL implementation of the renderer: one SDL_Renderer drawing either into an
// offscreen surface (software) or a window (through a frame texture, so the last frame
// can be read back at any time).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/damage-region.hpp"
#include "engine/render/fingerprint.hpp"
#include "engine/render/mesh-builder.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture-cache.hpp"

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class CachedGroup;
class FontService;
class TextCache;

class SdlRenderer final : public Renderer {
public:
    static std::unique_ptr<SdlRenderer> offscreen(const ViewTransform& view);
    static std::unique_ptr<SdlRenderer> window(const ViewTransform& view, const WindowOptions& options);
    ~SdlRenderer() override;

    const ViewTransform& view() const override { return view_; }
    void resize(int pixelWidth, int pixelHeight) override;
    bool toggleFullscreen() override;
    void draw(const DisplayObject& root) override;
    void drawChanges(const DisplayObject& root) override;
    void invalidate() override { damage_.invalidate(); }
    void scenesLeft() override { leftScenes_ = true; }
    void decodeAheadOf(const DisplayObject& subtree) override;
    void holdDecodesAhead(bool hold) override;
    void picturesLeft() override { offDisplay_ = true; }
    void exposed() override { showWhole_ = true; }
    bool screenshot(const std::string& pngPath) override;
    bool capture(const DisplayObject& object, const std::string& path) override;
    bool capture(const DisplayObject& object, const std::string& path, const Bounds& area,
                 int quarterTurns = 0, float pixelsPerUnit = 0) override;
    ImageInfo imageInfo(const std::string& path) override;
    ImageInfo imageInfoShown(const std::string& path, float w, float h, bool whole) override;
    void prefetchImages(const std::vector<ImageRequest>& images) override;
    ImageInfo imageSize(const std::string& path) override;
    bool putPixels(const std::string& key, int width, int height, int pitch, const unsigned char* rgb) override;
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
    // The pixels the last frame's drawing wrote, overdraw included: every fill, copy and
    // batch of triangles counts the part of its bounding box inside the clip and the target.
    long long pixelsLastFrame() const { return pixelsLastFrame_; }
    // The group subtrees the last frame's collect took over from the frame before, unchanged.
    int subtreesTakenOverLastFrame() const { return takenOverLastFrame_; }
    // Image textures alive of files whose path holds `part`, and the textures kept at the
    // pixel scale (cached groups, outline bands, stretched images), for measurement.
    int textureCountWith(const std::string& part) const;
    // Pictures kept as drawn while they move by whole pixels.
    int movedCopyCount() const { return int(movedCopies_.size()); }
    // Files being decoded ahead of their first draw, or decoded and not drawn yet.
    int decodesAhead() const { return textures_ ? textures_->decodingCount() : 0; }
    int pixelCacheCount() const { return int(groupCaches_.size() + bandCaches_.size() + scaledCaches_.size()); }
    // The texels the outline bands are kept in, and those of the boxes they were drawn in.
    std::pair<long long, long long> bandCacheTexels() const;

private:
    SdlRenderer();
    bool makeOffscreenTarget(int w, int h);
    bool makeFrameTexture();
    void makeCaches();
    void dropScratch();
    // Sets the render target back after drawing into another; in a pass (or `inPass`), the
    // scratch is drawn into at the frame's coordinates.
    void restoreTarget(SDL_Texture* target, bool inPass = false);

    // Records every object that will be drawn, with what decides its pixels, and sets the
    // reach of each group (reach_); returns the object's reach.
    PixelRect collect(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha, DamageTracker& into);
    PixelRect collectGroup(const Group& g, const Affine& t, float alpha, DamageTracker& into);

    // What a frame's collect keeps of each group's subtree (kept-subtrees.cpp). While the
    // values of everything in a subtree stay the same, and so do the group's placement on the
    // target, its alpha and its cut, the next frame takes over the subtree's records, the
    // reach of the groups in it and the cache entries it looked up (marking them in use, as
    // the look-ups did) instead of working them out again.
    struct Touch {
        enum Kind : std::uint8_t { Texture, Text, Object, Shown, CachedGroup } kind;
        const void* what;
    };
    // What tells that a cache entry found before may be gone, or a look-up would now find
    // another: the texture cache's changes, the text cache's clears, and the pictures found
    // missing (a missing file is looked for again, and may have come).
    struct CacheCounts {
        std::uint64_t textures = 0, texts = 0, missing = 0;
        bool operator==(const CacheCounts&) const = default;
    };
    struct KeptSubtree {
        std::uint64_t values = 0;
        float toPixels[6] = {};
        float alpha = 0;
        std::optional<PixelRect> clip;
        long long collected = 0;  // the frame (of collects that keep subtrees) it holds
        CacheCounts changes;
        std::size_t records = 0, recordCount = 0;
        std::size_t touches = 0, touchCount = 0;
        std::size_t reaches = 0, reachCount = 0;
        PixelRect reach;
    };
    struct GroupValues {
        const Group* group;
        std::uint64_t values;
        std::size_t end;  // the index after the last group of its subtree
    };
    // The values of every group's subtree, in the order collect meets them.
    void valuesOf(const DisplayObject& root);
    void valuesOf(const DisplayObject& obj, std::uint64_t (&into)[2]);
    // Takes over the group's subtree from the last frame when nothing in it changed; false
    // when it has to be collected.
    bool takeOver(const Group& g, const Affine& t, float alpha, DamageTracker& into, PixelRect& reach);
    // Keeps what collecting the group (its values at `at`) just gave, from the records, touches
    // and reaches it began at; `changes` holds the caches' counts from when it began.
    void keepSubtree(const Group& g, std::size_t at, const Affine& t, float alpha, const std::optional<PixelRect>& clip,
                     std::size_t records, std::size_t touches, std::size_t reaches,
                     const CacheCounts& changes, const PixelRect& reach, DamageTracker& into);
    CacheCounts cacheChanges() const;
    // Passes over a group collect does not go into; false when the values are not of this tree.
    bool passValues(const Group& g);
    void touched(Touch::Kind kind, const void* what) {
        if (keeping_) touches_.push_back(Touch{kind, what});
    }
    void reachOf(const Group& g, const PixelRect& reach);
    void beginKeeping(const DisplayObject& root, DamageTracker& into);
    void endKeeping();
    void forgetKept();
    void frame(const DisplayObject& root, bool whole);
    // The surface that holds the frame's pixels (the offscreen surface, or a software
    // window's own), when its pixels are laid out as the scratch's; nullptr otherwise.
    SDL_Surface* framePixels() const;
    // Puts `from` of the scratch at `to` of the frame.
    void showScratch(const SDL_Rect& from, const SDL_Rect& to);
    void present();
    Affine stageBase(const DisplayObject& root) const;
    void drawNode(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha, bool forceVisible);
    // A group that cuts its children to its clip rectangle.
    void drawClipped(const Group& group, const Affine& t, float alpha);
    // Whether a group's clip cuts anything of the target: a clip that holds the whole
    // target (the screen's own, in a window of the screen's size) is drawn as no clip.
    bool cuts(const Group& group, const Affine& t) const;
    // The whole pixels a group's cut covers on the target.
    static PixelRect clipPixels(const Group& g, const Affine& t);
    // A whole frame under an opaque picture that fills most of the target does not draw
    // what lies wholly beneath it. The pixels an object can change, known exactly for
    // upright unmasked pictures and groups of them (empty: none); nullopt for the rest.
    std::optional<PixelRect> drawnArea(const DisplayObject& obj, const Affine& parentToPixels,
                                       float parentAlpha) const;
    // The topmost such picture among plain groups, or nullptr.
    const Image* coverOf(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha);
    void drawShape(const Rect& r, const Affine& t, float alpha);
    void drawImage(const Image& img, const Affine& t, float alpha);
    void drawText(const Text& text, const Affine& t, float alpha);
    void drawLine(const Line& line, const Affine& t, float alpha);
    void placeholder(const Image& img, const Affine& t, float alpha);
    // Sets the clip for what is drawn next onto the frame: the damaged area being drawn and
    // the cut of the groups it lies in. `mesh` (with its texture) is what is about to be
    // drawn as triangles; nullptr: whole-pixel copies.
    void clipNext(const Mesh* mesh, SDL_Texture* texture);
    void setClip(const std::optional<PixelRect>& rect);
    void submit(SDL_Texture* texture, bool blend) { submit(mesh_, texture, blend); }
    void submit(const Mesh& mesh, SDL_Texture* texture, bool blend);
    bool onTarget(const Affine& t, Bounds local, float margin) const;
    // A copy of `src` of a texture to `dst` of the target (nullptr: the whole), counted.
    void copyPixels(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst);
    // Clears the damaged area being drawn before the first drawing into it, unless that
    // drawing replaces all of it (`replaced`: the pixels a copy without blending writes).
    void clearPass(const SDL_Rect* replaced);
    // Adds the pixels of `area` inside the clip and the target to the frame's count.
    void countPixels(const SDL_Rect& area);
    // What is kept of an object from frame to frame: for an image, the texture its path
    // found; for an object drawn through a mask, what the mask makes of its bounds and the
    // vertices last built for it, while everything that decides them stays the same (a piece
    // lying still is not placed, snapped and triangulated again each frame).
    struct ObjectEntry {
        TextureCache::Remembered texture;
        std::shared_ptr<const Mask> mask;  // held, so no other mask takes its address
        float placement[8] = {};           // size, anchor, mask offset and scale
        Bounds bounds;                     // the object's local bounds (mask-aware for images)
        bool built = false;
        float toPixels[6] = {};
        SDL_Color color{};
        TexelSize texels;
        Mesh mesh;
        // the mesh last built is, but for a rare collision, the one before moved by whole
        // pixels (see drawMovedCopy); the shape that tells
        bool movedWhole = false;
        std::uint64_t shape = 0;
        long long lastUsed = 0;
        long long shownAt = 0;  // the last frame that collected the image with pixels on the target
        const void* textBlock = nullptr;  // a text's block (TextCache::Entry) as last collected
        int scaledWidth = 0, scaledHeight = 0;  // pixels the image was last drawn scaled at
        int seenWidth = 0, seenHeight = 0;      // and last asked to be, before it had a copy
        // the outline band it was last drawn through, while one of that number is kept
        const void* band = nullptr;
        std::uint64_t bandNumber = 0;
    };
    ObjectEntry& objectEntry(const DisplayObject& o);
    // The entry's mask part brought up to date with the object's mask and placement.
    void keepMaskFresh(ObjectEntry& e, const SizedObject& o);
    // Image::localBounds, read from the entry while the image keeps its mask and placement.
    Bounds imageBounds(ObjectEntry& e, const Image& img);
    // The image's texture (nullptr: none, or no texture cache).
    const TextureCache::Entry* texture(ObjectEntry& e, const Image& img);
    // The mask's (or band's) triangles of `o` placed by `t`, as appendMasked or appendBand
    // build them (`texels` as for those).
    const Mesh& maskedMesh(ObjectEntry& e, const SizedObject& o, const Affine& t, SDL_Color color, TexelSize texels);
    void trimObjectEntries();
    // The textures this frame did not draw that only hidden pictures of the display under
    // `root` show go, small ones too.
    void releaseHidden(const DisplayObject& root);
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
    // Looks up (and so makes) the textures of the visible pictures in a subtree.
    void texturesOf(const DisplayObject& o);
    void trimGroupCaches();
    // Band images upright on the target (pixel-cache.cpp): the band drawn once at this scale
    // and alpha into a texture, then shown each frame as a few whole-pixel copies of its
    // inked parts. False when the image has to be drawn as triangles, or when `texture` is
    // nullptr and no band is kept for this scale and alpha.
    struct BandKey {
        // compared in this order: the path, shared by the many pieces of one shape, last
        const Mask* mask = nullptr;
        float scaleX = 0, scaleY = 0;  // pixels per unit
        float rect[4] = {}, centre[2] = {}, maskScale[2] = {};
        int alpha = 0;
        std::string path;
        auto operator<=>(const BandKey&) const = default;
    };
    struct BandCache {
        BandCache() = default;
        BandCache(const BandCache&) = delete;
        BandCache& operator=(const BandCache&) = delete;
        ~BandCache();
        std::shared_ptr<const Mask> mask;  // held, so no other mask takes its address
        SDL_Texture* texture = nullptr;
        int left = 0, top = 0;             // of the band's box, in pixels from the image's origin
        int boxWidth = 0, boxHeight = 0;
        std::vector<SDL_Rect> tiles;       // the parts with ink, in pixels of the band's box
        std::vector<SDL_Point> packed;     // where each lies in the texture (empty: as in the box)
        std::uint64_t number = 0;          // told apart from a band made later at its address
        long long lastUsed = 0;
    };
    bool drawBandCached(ObjectEntry& e, const Image& img, SDL_Texture* texture, const Affine& t, float alpha);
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
        bool opaque = false;             // made of an opaque texture
        const void* source = nullptr;    // the texture it was made of (perhaps let go since)
        std::uint64_t replacedAt = 0;    // TextureCache::replacements() when made
        long long lastUsed = 0;
    };
    bool drawScaledCached(ObjectEntry& e, const Image& img, SDL_Texture* texture, bool opaque, const Affine& t);
    // The copy the image is shown from at the size `t` draws it at, when one is kept: an image
    // drawn from its copy needs no texture of its file, which the texture cache can then let go.
    ScaledCache* keptScaledCopy(ObjectEntry& e, const Image& img, const Affine& t, float alpha);
    void showScaledCopy(ScaledCache& cache, int x0, int y0);
    // The bands and copies the images of this frame were last drawn through stay, whether
    // or not the areas drawn held them: only those of images gone, hidden or shown otherwise
    // age out.
    void keepShownCopies();
    void trimBandCaches();
    // A picture drawn through its mask, opaque and without blending, that moves by whole
    // pixels from frame to frame (a piece being dragged; pixel-cache.cpp): its triangles are
    // drawn once into a texture, exactly as onto the target, and each frame copies it to
    // where they lie now. The software rasteriser takes whole pixels and texels from every
    // vertex, so a mesh moved by whole pixels covers the same pixels moved so, each with the
    // same texel. False when the mesh has to be drawn as triangles.
    struct MovedCopy {
        MovedCopy() = default;
        MovedCopy(const MovedCopy&) = delete;
        MovedCopy& operator=(const MovedCopy&) = delete;
        ~MovedCopy();
        SDL_Texture* texture = nullptr;
        SDL_Texture* source = nullptr;  // the picture the triangles show
        Mesh mesh;                      // the triangles drawn, from the texture's corner
        long long lastUsed = 0;
    };
    bool drawMovedCopy(const DisplayObject& obj, ObjectEntry& e, const Mesh& mesh, SDL_Texture* texture);
    // Opaque pictures drawn over a damaged area (sdl-renderer-hidden.cpp): what lies under
    // them is replaced when they are drawn, so it is left out before.
    struct Occluder {
        const DisplayObject* object = nullptr;
        PixelRect rect;                  // the rectangle its copy snaps to
        std::optional<PixelRect> cut;    // the cut of the groups it lies in
        PixelRect area;                  // the pixels it replaces within the areas drawn
    };
    // The rectangle an image is drawn into as a copy without blending of opaque pixels, or
    // nullopt when it is drawn in any other way.
    std::optional<PixelRect> opaqueCopyRect(ObjectEntry& e, const Image& img, const Affine& t, float alpha);
    // Adds the subtree's opaque copies that reach into `within` to occluders_, in draw order.
    void findOccluders(const DisplayObject& obj, const Affine& parentToPixels, float parentAlpha,
                       const std::optional<PixelRect>& cut, const PixelRect& within);
    void beginHiding(const PixelRect& pass);
    // Whether the area was drawn as its occluders foresaw; false: it must be drawn again whole.
    bool endHiding();
    // Whether what is drawn now lies under occluders still to come.
    bool hiding() const;
    // An image was drawn (`opaqueRect`: as an opaque copy into that rectangle): from an
    // occluder on, what it covered is drawn again.
    void imageDrawn(const Image& img, const std::optional<PixelRect>& opaqueRect);
    // The parts of `r` that no occluder still to come covers.
    const std::vector<SDL_Rect>& visibleParts(const SDL_Rect& r);
    SDL_Rect insideClip(const SDL_Rect& r) const;
    // Whether the pixels drawn around `b` all lie under one occluder still to come.
    bool whollyHidden(const Bounds& b) const;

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
    Mesh cut_;                         // a mesh cut for the software rasteriser
    std::vector<SDL_Rect> rects_;      // a mesh's rectangles, when it fills as rectangles
    SnappedTriangulations snapped_;
    std::unordered_map<const DisplayObject*, ObjectEntry> objects_;
    std::map<const DisplayObject*, GroupCache> groupCaches_;
    std::map<BandKey, BandCache> bandCaches_;
    std::uint64_t bandsMade_ = 0;
    std::vector<std::pair<const void*, std::uint64_t>> shownBands_;  // keepShownCopies' list
    BandKey bandKey_;  // the one looked up, kept so its path's storage is reused
    SDL_Texture* bandBox_ = nullptr;   // where bands are drawn whole before their ink is kept
    int bandBoxWidth_ = 0, bandBoxHeight_ = 0;
    std::vector<std::uint32_t> bandPixels_, bandPacked_;  // a band's box read back, and its tiles packed
    std::map<std::tuple<std::string, int, int>, ScaledCache> scaledCaches_;
    std::unordered_map<const DisplayObject*, MovedCopy> movedCopies_;
    Bounds target_;                    // pixels of the current target, for culling
    const Image* cover_ = nullptr;     // while set, what lies wholly under it is not drawn
    PixelRect coverArea_;
    // The pixels the groups being drawn (collected) cut their children to; none outside them.
    std::optional<PixelRect> groupClip_, collectClip_;
    DamageTracker damage_, scratchDamage_;
    bool keeping_ = false;             // this collect keeps subtrees (and may take them over)
    long long keptFrames_ = 0;         // collects that kept subtrees
    std::unordered_map<const DisplayObject*, KeptSubtree> kept_;
    std::vector<GroupValues> values_;
    std::size_t valuesAt_ = 0;
    std::vector<Touch> touches_, lastTouches_;
    std::vector<std::pair<const void*, PixelRect>> reaches_, lastReaches_;
    int keptWidth_ = 0, keptHeight_ = 0;
    float keptScale_ = 0;
    std::uint64_t missingPictures_ = 0;  // pictures collect found no texture for
    int takenOver_ = 0, takenOverLastFrame_ = 0;
    long long objectsOldest_ = 0;  // see eraseUnused
    PixelReach reach_;                 // where each group collected this frame may draw
    bool keepReach_ = false;           // collect records it (a frame that may be drawn by areas)
    std::vector<PixelRect> damageLastFrame_;
    bool passActive_ = false;          // drawing one damaged area of the frame
    bool passCleared_ = false;         // that area cleared, or wholly replaced by a copy
    PixelRect pass_;                   // that area
    Bounds passBounds_;
    SDL_Texture* passTarget_ = nullptr;  // where the area is drawn: the frame, or the scratch
    SDL_Texture* scratch_ = nullptr;   // software renderer: the box around the areas drawn
    int scratchWidth_ = 0, scratchHeight_ = 0;
    int scratchX_ = 0, scratchY_ = 0;  // the frame pixel at the scratch's corner, for the area drawn
    bool software_ = false;            // SDL's software renderer: clips scaled copies inexactly and
                                       // rasterises whole texels per vertex
    bool showWhole_ = true;            // software window: the next frame sends all its pixels
    bool rasterise_ = true;
    bool leftScenes_ = false;          // scenes went since the last frame: see scenesLeft
    bool offDisplay_ = false;          // pictures went since the last frame: see picturesLeft
    int groupRenders_ = 0;             // cached groups being drawn into their textures just now
    long long frameNumber_ = 0;
    long long triangles_ = 0;
    long long trianglesLastFrame_ = 0;
    long long pixels_ = 0;
    long long pixelsLastFrame_ = 0;
    std::vector<Occluder> occluders_;      // this frame's, in draw order
    std::vector<std::size_t> passOccluders_;  // those of the area being drawn
    std::vector<PixelRect> passHidden_;    // what each of them covers of it
    std::size_t passNext_ = 0;             // the first of them not drawn yet
    bool hidingFailed_ = false;
    std::vector<SDL_Rect> parts_, partsNext_;
};

}  // namespace engine
