#pragma once
// Draws a display tree with one SDL renderer: a window, or an offscreen surface
// (the software renderer; no display needed).
//
// This header is the contract between the renderer and the rest of the engine; the
// implementation lives beside it.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display-object.hpp"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class ImageDecodes;

// Content area -> physical pixels: uniform scale, letterboxed and centred.
struct ViewTransform {
    float contentWidth = 480, contentHeight = 320;  // content units
    int pixelWidth = 960, pixelHeight = 640;        // the target's pixels
    // Derived by `fit`: pixel = content * scale + offset.
    float scale = 2, offsetX = 0, offsetY = 0;
    // The screen, in content units: the whole target (the content area and the margins the
    // letterbox gave it).
    Bounds screen{0, 0, 0, 0};
    static ViewTransform fit(float contentWidth, float contentHeight, int pixelWidth, int pixelHeight);
    // The same content area on a target of another size, fitted and centred as at the start;
    // the screen becomes the whole new target.
    ViewTransform refit(int pixelWidth, int pixelHeight) const;
    // The part of the content plane the whole target shows.
    Bounds targetBounds() const;
};

struct WindowOptions {
    std::string title = "Tilsora";
    std::string iconPath;  // a PNG for the window's icon; empty: none
    bool fullscreen = false;
    bool resizable = true;
};

struct ImageInfo {
    bool loaded = false;
    int width = 0, height = 0;  // pixels of the 1x file
    std::string pathShown;      // the file used ("@2x" twin when chosen)
    int decodeEighths = 8;      // the file decoded at this many eighths of its size
};

// A picture to decode ahead of the image that will show it: its path and the size it will be
// shown at (content units; 0 = its natural size), as newImageRect is given them.
struct ImageRequest {
    std::string path;
    float width = 0, height = 0;
    bool whole = false;  // decoded at full size whatever its shown size
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // No display needed: SDL's software renderer into a surface of the view's pixel size.
    static std::unique_ptr<Renderer> createOffscreen(const ViewTransform& view);
    // A real window of the view's pixel size; nullptr (and a diagnostic) when none can open.
    static std::unique_ptr<Renderer> createWindow(const ViewTransform& view, const WindowOptions& options);

    virtual const ViewTransform& view() const = 0;
    // The window was resized: refit the screen into the new pixel size.
    virtual void resize(int pixelWidth, int pixelHeight) = 0;
    // A window between full screen and its own size; false offscreen.
    virtual bool toggleFullscreen() { return false; }

    // Clears to black (the letterbox margins) and draws the tree; presents a window.
    virtual void draw(const DisplayObject& root) = 0;
    // The same frame as `draw`, drawn again only where it differs from the last one (the
    // areas of objects that changed, appeared, vanished or moved in the draw order).
    virtual void drawChanges(const DisplayObject& root) { draw(root); }
    // The last frame's pixels can no longer be trusted: the next frame is drawn whole.
    virtual void invalidate() {}
    // Scenes were hidden or unloaded: large pictures that the next frame does not draw were
    // theirs, and are let go after it rather than kept for a while in case they show again.
    virtual void scenesLeft() {}
    // A hidden subtree (a scene) is about to show again: the files of its pictures start
    // decoding now, on workers, so that its first frame finds them ready. The subtree's own
    // visibility is not looked at; what it hides inside is left out.
    virtual void decodeAheadOf(const DisplayObject& subtree) { (void)subtree; }
    // Pictures were hidden (or scenes stayed hidden): after the next frame, the textures it
    // did not draw that only hidden pictures show go, small ones too.
    virtual void picturesLeft() {}
    // While held, pictures made are sized but not decoded ahead of their first draw: they
    // decode when drawn, or when decodeAheadOf asks for them (a scene built in advance
    // behind a screenful that must go first).
    virtual void holdDecodesAhead(bool hold) { (void)hold; }
    // The window was uncovered: the next frame shows all of the kept frame again.
    virtual void exposed() {}
    // PNG of the last drawn frame (whole target, physical pixels).
    virtual bool screenshot(const std::string& pngPath) = 0;
    // Renders one object and its subtree on its own into a file: PNG, or JPEG when the
    // path ends in .jpg/.jpeg. The image spans the object's content bounds at the
    // physical pixel scale.
    virtual bool capture(const DisplayObject& object, const std::string& path) = 0;
    // The same, but the image spans the given area (content units) instead: what lies
    // outside it is cut off, what the object leaves empty inside it stays transparent.
    // With quarter turns the image is turned that many quarters clockwise (an odd count
    // swaps its width and height). With pixelsPerUnit the area is drawn at that many pixels
    // a content unit instead of the screen's (a picture saved at its own resolution).
    virtual bool capture(const DisplayObject& object, const std::string& path, const Bounds& area,
                         int quarterTurns = 0, float pixelsPerUnit = 0) = 0;

    // Image files: decoded once, one texture per file, shared by every image showing it.
    // The "@2x" twin is chosen when the view's scale is 1.99 or more.
    virtual ImageInfo imageInfo(const std::string& path) = 0;
    // The same for an image stretched to w x h content units: the twin only when the screen
    // shows more pixels than the 1x file has, and a JPEG decoded at the smallest of its scales
    // that still has a pixel for every screen pixel, unless `whole` asks for its full size.
    virtual ImageInfo imageInfoShown(const std::string& path, float w, float h, bool whole) {
        (void)w;
        (void)h;
        (void)whole;
        return imageInfo(path);
    }
    // Starts decoding pictures on workers before the images that show them are made (a scene
    // built while another shows): an image made later for the same file and size finds them.
    virtual void prefetchImages(const std::vector<ImageRequest>& images) { (void)images; }
    // Pixels made by the program (a camera's frame), shown by images whose path is `key`
    // (Display::newPixelImage): RGB, three bytes a pixel, rows `pitch` bytes apart.
    virtual bool putPixels(const std::string& key, int width, int height, int pitch, const unsigned char* rgb) {
        (void)key;
        (void)width;
        (void)height;
        (void)pitch;
        (void)rgb;
        return false;
    }
    // The 1x file's size alone: no file is chosen or decoded ahead.
    virtual ImageInfo imageSize(const std::string& path) { return imageInfo(path); }
    // Files already being decoded (started before the renderer existed): their pixels are
    // taken over instead of decoding the files again.
    virtual void takeOverDecodes(std::shared_ptr<ImageDecodes> decodes) { (void)decodes; }
    // Text measurement with the same fonts the renderer draws with.
    virtual std::shared_ptr<const TextMetrics> textMetrics() = 0;

    // Counters for tests and benchmarks.
    virtual int textureCount() const = 0;         // image textures alive
    virtual long long trianglesLastFrame() const = 0;

    virtual SDL_Renderer* sdlRenderer() = 0;
    virtual SDL_Window* sdlWindow() = 0;          // nullptr offscreen
};

}  // namespace engine
