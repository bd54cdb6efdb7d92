#pragma once
// Image files decoded once into one texture per file path and decode scale, shared by every
// image that shows it: a JPEG shown smaller than it is stored is decoded at a fraction of its
// size (eighths), and a picture shown both as a thumbnail and whole has a texture for each.
// Least recently drawn textures are released when the total grows past a budget.
// Asking for an image's size starts decoding its file on one of a few worker threads, so
// that by the time the image is first drawn its pixels are usually ready and only the
// upload is left; a file still waiting for a worker when it is drawn is decoded there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/renderer.hpp"

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class ImageDecodes;

// The "@2x" twin of a path: "a/b.jpg" -> "a/b@2x.jpg" (no extension: appended).
std::string twinPath(const std::string& path);

// The file an image shows at a content scale, as the cache picks it: the "@2x" twin from a
// scale of 1.99, unless the 1x file already holds a pixel for every screen pixel at the
// size the image is shown at (content units; 0 = its natural size), or there is no twin.
// Reads the files' headers only.
std::string fileShown(const std::string& path, float scale, float shownWidth = 0, float shownHeight = 0);
// The decode scale (eighths) the cache gives the file fileShown picked when an image shows
// it at that size: fewer than 8 for a JPEG with more pixels than the screen shows.
int decodeEighthsShown(const std::string& file, float scale, float shownWidth, float shownHeight);

class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
        bool opaque = false;        // no alpha channel: may be drawn without blending
        std::size_t bytes = 0;
        long long lastUsed = 0;     // frame number
        bool shownDirectly = false;  // drawn somewhere other than into a cached group's texture
        bool keptInCopies = false;   // its pixels live on in copies the renderer keeps (see keptInCopies)
    };

    TextureCache(SDL_Renderer* renderer, std::size_t budgetBytes = std::size_t(384) << 20);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Decodings started before the cache existed: a file among them is taken over
    // rather than decoded again; those not asked for in the first frames are freed.
    void takeOver(std::shared_ptr<ImageDecodes> decodes) { early_ = std::move(decodes); }
    // Size of the 1x file and the file to show at the given content scale. The "@2x" twin
    // is for sharpness: with the size the image is shown at (content units; 0 = its natural
    // size) it is chosen only when the screen shows more pixels than the 1x file holds, and
    // a JPEG is decoded at the fewest eighths of its size that still hold a pixel for every
    // screen pixel (all eight when `whole`, or when start-up already decodes it whole).
    // Unless `sizeOnly`, the chosen file starts decoding ahead of its first draw.
    ImageInfo info(const std::string& path, float scale, float shownWidth = 0, float shownHeight = 0,
                   bool sizeOnly = false, bool whole = false);
    // The texture for a file at a decode scale, decoded on first use; nullptr when it cannot
    // be read. `intoCache`: drawn only into a cached group's texture, which keeps the pixels.
    const Entry* get(const std::string& path, long long frame, bool intoCache = false, int eighths = 8);
    // What a caller keeps of its last lookup, to find the same entry again without hashing
    // the path: good while no texture has been let go since.
    struct Remembered {
        std::string path;
        std::size_t pathHash = 0;  // std::hash of the path
        int eighths = 8;
        const Entry* entry = nullptr;
        std::uint64_t generation = 0;
    };
    // As get, through what `kept` remembers (and remembering this lookup in it).
    const Entry* get(const std::string& path, long long frame, Remembered& kept, bool intoCache = false,
                     int eighths = 8);
    // Releases least recently used textures beyond the budget (never those of this frame),
    // and large textures that were only ever drawn into cached groups: the groups hold their
    // pixels, and a group drawn again (a new window size) decodes its file again. Large
    // textures no image has shown for a while go too; `scenesGone`: scenes were hidden or
    // unloaded before this frame, and the large textures it did not draw went with them, at once.
    void trim(long long frame, bool scenesGone = false);
    // Counts every texture made, replaced or let go: while it stays the same, each path
    // finds the texture it found before.
    std::uint64_t changes() const { return generation_ + made_; }
    // An entry found before (and not let go since, see changes) is in use this frame, as
    // get would have marked it.
    void keep(const Entry* entry, long long frame) {
        frame_ = std::max(frame_, frame);
        Entry* e = const_cast<Entry*>(entry);
        e->lastUsed = frame;
        e->shownDirectly = true;
    }
    // Once scenes have left: lets go of the textures, small ones too, that this frame did not
    // draw and that no picture still on the display shows (`onDisplay(path, eighths)` says
    // which do). A scene shown again decodes them anew, ahead of its first frame where it can.
    void releaseOffDisplay(const std::function<bool(const std::string& path, int eighths)>& onDisplay);
    // Lets go of the textures, small ones too, that this frame did not draw and that
    // `unneeded(path, eighths)` names (those only hidden pictures show, once scenes stay
    // hidden). A scene shown again decodes them anew, ahead of its first frame where it can.
    void releaseUnneeded(const std::function<bool(const std::string& path, int eighths)>& unneeded);
    // Starts decoding a file at a decode scale on a worker unless its texture is made or on
    // its way: for pictures about to show again (a hidden scene coming back).
    void decodeSoon(const std::string& path, int eighths);
    // While held, info() reads headers but starts no decoding (decodeSoon still does).
    void holdDecodesAhead(bool hold) { holdAhead_ = hold; }
    // Releases at once the large textures only ever drawn into cached groups (trim's first
    // rule): called once a group has kept their pixels, so that a frame that bakes a
    // screenful of background goes on to its other pictures without that texture beside them.
    void releaseBaked();
    // The renderer keeps copies made of this file's texture that show it without it (an
    // outline's bands): from now on the texture goes once no lookup has needed it for a while,
    // and a lookup after that decodes the file again.
    void keptInCopies(const std::string& path, int eighths = 8);
    void clear();
    // Pixels made by the program rather than read from a file (a camera's frame), kept
    // under `key` as a file's texture is: an image whose path is the key shows them.
    // RGB, three bytes a pixel, rows `pitch` bytes apart. Replaces what the key held.
    bool put(const std::string& key, int width, int height, int pitch, const unsigned char* rgb, long long frame);

    int count() const { return int(entries_.size()); }
    // Textures alive of one file, at any decode scale.
    int countOf(const std::string& path) const;
    // Textures alive of files whose path holds `part` (e.g. a folder).
    int countWith(const std::string& part) const {
        int n = 0;
        for (const auto& [path, e] : entries_) n += path.find(part) != std::string::npos;
        return n;
    }
    std::size_t bytes() const { return bytes_; }
    // Counts the times put replaced the pixels a key held.
    std::uint64_t replacements() const { return replacements_; }
    // Files being decoded ahead of their first draw (or decoded and not yet drawn).
    int decodingCount() const { return int(decoding_.size()); }

private:
    using Entries = std::unordered_map<std::string, Entry>;
    friend std::string fileShown(const std::string&, float, float, float);
    friend int decodeEighthsShown(const std::string&, float, float, float);
    struct Header {
        bool exists = false;
        bool jpeg = false;  // decodable at eighths of its size
        int width = 0, height = 0;
        long long stamp = 0;  // modification time the answer was read at
    };
    static Header readHeader(const std::string& path, long long stamp);
    // Lets an entry's texture go; the entry after it.
    Entries::iterator drop(Entries::iterator it);
    // The decode scale of a file shown at a size, by its header.
    static int eighthsFor(const Header& shown, float scale, float shownWidth, float shownHeight);
    // Whether the twin is the file to show, by the 1x file's header.
    static bool twinWanted(const Header& base, float scale, float shownWidth, float shownHeight);
    const Header& header(const std::string& path);
    void decodeAhead(const std::string& path, int eighths);
    void dropDecoded(bool all);
    // Lets go of every large texture (a megabyte or more) that `unneeded` names.
    void releaseLarge(const std::function<bool(const Entry&)>& unneeded);
    SDL_Texture* makeTexture(SDL_Surface* surface);

    SDL_Renderer* renderer_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    // textures and decodings are keyed by path and decode scale (keyOf)
    Entries entries_;
    std::unordered_map<std::string, Header> headers_;
    std::unordered_map<std::string, long long> failed_;  // path -> modification time tried
    struct Job;
    class Workers;
    struct Decoding {
        std::shared_ptr<Job> job;
        std::future<SDL_Surface*> surface;
        long long askedAt = 0;  // frame
    };
    std::unordered_map<std::string, Decoding> decoding_;
    std::unique_ptr<Workers> workers_;
    long long frame_ = 0;  // the latest frame seen
    std::uint64_t generation_ = 1;  // counts the times entries were let go
    std::uint64_t made_ = 0;        // and the times they were made
    std::uint64_t replacements_ = 0;
    // what decoded files are converted to, on the decoding thread (0: left to SDL)
    std::uint32_t opaqueFormat_ = 0, alphaFormat_ = 0;
    std::shared_ptr<ImageDecodes> early_;
    bool holdAhead_ = false;
};

}  // namespace engine
