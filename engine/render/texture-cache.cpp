#include "engine/render/texture-cache.hpp"

#include "engine/render/image-decodes.hpp"
#include "engine/render/scaled-decode.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

namespace {

// Modification stamp, or -1 when there is no such file. A file that appears or changes
// later (a download, a photo) is then read again.
long long fileStamp(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return -1;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return -1;
    return (long long)t.time_since_epoch().count();
}

// Threads decoding ahead: start-up, a game (its outline pictures) and a menu (its thumbnails)
// ask for many files together; more threads would only compete for the same cores.
constexpr unsigned kMaxDecodeWorkers = 4;
// Decodings waiting or done and not yet drawn, at most: past this, a file is decoded when drawn.
constexpr std::size_t kMaxDecodingAhead = 512;
// A file decoded ahead but not drawn for this many frames is let go (its image was hidden
// or removed); drawing it later decodes it again.
constexpr long long kDecodedKeepFrames = 300;
// A 1x file shown up to this much larger than its pixels still counts as sharp enough
// (rounding of the content area to whole pixels).
constexpr float kTwinSlack = 1.01f;
// Pictures drawn only into cached groups are let go from this size on; smaller ones (the
// outline images of pieces on the board) stay, since groups with them are drawn again often.
constexpr std::size_t kBakedReleaseBytes = std::size_t(1) << 20;
// Pictures of that size no image on the stage has shown for this many frames (their scene
// was left, as the splash is once the menu shows) are let go; showing one again decodes it.
constexpr long long kUnshownReleaseFrames = 30;
// Textures whose pixels the renderer keeps in copies (see keptInCopies), whatever their size,
// go after this many frames without a lookup: a new copy, at a scale not kept, looks them up.
constexpr long long kCopiedReleaseFrames = 30;

// One key per file and decode scale: the path alone for a whole decode.
std::string textureKey(const std::string& path, int eighths) {
    if (eighths >= 8) return path;
    std::string key = path;
    key += '\0';  // no path holds one
    key += char('0' + eighths);
    return key;
}

}  // namespace

// One decoding, run by whichever comes first: a worker, or the main thread drawing its image
// before any worker got to it (rather than waiting behind the files queued before it).
struct TextureCache::Job {
    std::function<SDL_Surface*()> work;
    std::atomic<bool> claimed{false};
    std::promise<SDL_Surface*> done;
    // Runs the decoding unless someone already has; true when this call ran it.
    bool run() {
        if (claimed.exchange(true)) return false;
        SDL_Surface* s = nullptr;
        try {
            s = work();
        } catch (...) {
        }
        done.set_value(s);
        return true;
    }
    // Drops a decoding nobody began; one under way is left to finish.
    void cancel() {
        if (!claimed.exchange(true)) done.set_value(nullptr);
    }
};

// A few threads that decode queued files in the order asked, started with the first file.
class TextureCache::Workers {
public:
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        for (auto& job : queue_) job->cancel();
    }
    void submit(std::shared_ptr<Job> job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
            if (threads_.size() < wanted() && threads_.size() < queue_.size() + busy_) {
                try {
                    threads_.emplace_back([this] { loop(); });
                } catch (const std::system_error&) {
                    // no thread to spare: what waits is decoded when drawn
                }
            }
        }
        wake_.notify_one();
    }

private:
    static std::size_t wanted() {
        const unsigned cores = std::thread::hardware_concurrency();
        return std::max(1u, std::min(kMaxDecodeWorkers, cores > 1 ? cores - 1 : 1u));
    }
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            std::shared_ptr<Job> job = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
            lock.unlock();
            job->run();  // a file the main thread took already is passed over
            job.reset();
            lock.lock();
            --busy_;
        }
        lock.unlock();
        SDL_TLSCleanup();  // SDL's per-thread data (an error text) ends with this worker
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> threads_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
};

TextureCache::Header TextureCache::readHeader(const std::string& path, long long stamp) {
    Header h;
    h.stamp = stamp;
    if (stamp == -1) return h;
    // A picture whose header claims more pixels than allowed is treated as one that cannot be
    // read: it is never decoded, and whoever asks for its size learns it is not there.
    const auto header = readPictureHeader(path);
    if (!header || (long long)header->width * header->height > kPictureMaxPixels) return h;
    h.exists = true;
    h.jpeg = header->jpeg;
    h.width = header->width;
    h.height = header->height;
    return h;
}

bool TextureCache::twinWanted(const Header& base, float scale, float shownWidth, float shownHeight) {
    // A 1x file that already has a pixel for every screen pixel looks no worse than its
    // twin scaled down, and a quarter of the memory (a 2560 x 1600 background is 16 MB).
    const bool enoughPixels = base.exists && shownWidth > 0 && shownHeight > 0 &&
                              shownWidth * scale <= float(base.width) * kTwinSlack &&
                              shownHeight * scale <= float(base.height) * kTwinSlack;
    return scale >= 1.99f && !enoughPixels;
}

std::string fileShown(const std::string& path, float scale, float shownWidth, float shownHeight) {
    const auto base = TextureCache::readHeader(path, fileStamp(path));
    if (!TextureCache::twinWanted(base, scale, shownWidth, shownHeight)) return path;
    const std::string twin = twinPath(path);
    return TextureCache::readHeader(twin, fileStamp(twin)).exists ? twin : path;
}

int TextureCache::eighthsFor(const Header& shown, float scale, float shownWidth, float shownHeight) {
    if (!shown.exists || shownWidth <= 0 || shownHeight <= 0) return 8;
    if (!shown.jpeg) {
        // A large picture of another format (the splash) shown smaller is stretched down on
        // the decoding thread to the size it is drawn at, when an eighth of its size is
        // exactly that size: the texture then holds the pixels a scaled draw would give,
        // without the whole picture beside them.
        if ((long long)shown.width * shown.height * 4 < (long long)kBakedReleaseBytes) return 8;
        const long long w = std::lround(shownWidth * scale), h = std::lround(shownHeight * scale);
        for (int e = 1; e < 8; ++e)
            if ((long long)shown.width * e == w * 8 && (long long)shown.height * e == h * 8) return e;
        return 8;
    }
    const int minWidth = int(std::ceil(shownWidth * scale / kTwinSlack));
    const int minHeight = int(std::ceil(shownHeight * scale / kTwinSlack));
    return jpegDecodeEighths(shown.width, shown.height, minWidth, minHeight);
}

int decodeEighthsShown(const std::string& file, float scale, float shownWidth, float shownHeight) {
    return TextureCache::eighthsFor(TextureCache::readHeader(file, fileStamp(file)), scale, shownWidth, shownHeight);
}

std::string twinPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::size_t budgetBytes) : renderer_(renderer), budget_(budgetBytes) {
    // The renderer's own 32-bit formats with and without alpha, in its order of preference:
    // pictures decoded ahead are brought to them on the worker.
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            const Uint32 f = info.texture_formats[i];
            if (SDL_ISPIXELFORMAT_FOURCC(f) || SDL_ISPIXELFORMAT_INDEXED(f) || SDL_BYTESPERPIXEL(f) != 4) continue;
            std::uint32_t& slot = SDL_ISPIXELFORMAT_ALPHA(f) ? alphaFormat_ : opaqueFormat_;
            if (slot == SDL_PIXELFORMAT_UNKNOWN) slot = f;
        }
        // Opaque pictures are kept in the frame's own format when the renderer takes it: the
        // software renderer copies texels straight across only between equal formats and
        // goes through its slow generic path otherwise.
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888) opaqueFormat_ = SDL_PIXELFORMAT_ARGB8888;
    }
}

TextureCache::~TextureCache() {
    clear();
    workers_.reset();
}

void TextureCache::dropDecoded(bool all) {
    for (auto it = decoding_.begin(); it != decoding_.end();) {
        Decoding& d = it->second;
        const bool ready = d.surface.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (all || (ready && d.askedAt + kDecodedKeepFrames < frame_)) {
            d.job->cancel();
            if (SDL_Surface* s = d.surface.get()) SDL_FreeSurface(s);  // waits for a running decode
            it = decoding_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::decodeAhead(const std::string& path, int eighths) {
    const std::string key = textureKey(path, eighths);
    if (path.empty() || entries_.count(key) || decoding_.count(key) || failed_.count(path)) return;
    if (decoding_.size() >= kMaxDecodingAhead) return;  // decoded when drawn, as before
    // A decoding started early is finished off (converted) by a worker.
    auto early = std::make_shared<std::optional<std::future<SDL_Surface*>>>(
        early_ ? early_->take(path, eighths) : std::nullopt);
    auto job = std::make_shared<Job>();
    // A decode reads one file with its own state: safe beside the main thread. Textures are
    // made on the main thread only, in get().
    job->work = [path, eighths, o = opaqueFormat_, a = alphaFormat_, early] {
        return inTextureFormat(*early ? (*early)->get() : decodePictureAtEighths(path, eighths), o, a);
    };
    Decoding d;
    d.askedAt = frame_;
    d.surface = job->done.get_future();
    d.job = job;
    if (!workers_) workers_ = std::make_unique<Workers>();
    workers_->submit(std::move(job));
    decoding_.emplace(key, std::move(d));
}

bool TextureCache::put(const std::string& key, int width, int height, int pitch, const unsigned char* rgb,
                       long long frame) {
    if (key.empty() || width <= 0 || height <= 0 || !rgb) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgb), width, height, 24, pitch,
                                                              SDL_PIXELFORMAT_RGB24);
    if (!surface) return false;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return false;
    if (auto it = entries_.find(key); it != entries_.end()) {
        drop(it);
        ++replacements_;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Entry e;
    e.texture = texture;
    e.width = width;
    e.height = height;
    e.opaque = true;
    e.bytes = std::size_t(width) * std::size_t(height) * 4;
    e.lastUsed = std::max(frame, frame_);
    e.shownDirectly = true;
    bytes_ += e.bytes;
    failed_.erase(key);
    entries_[key] = e;
    ++made_;
    return true;
}

void TextureCache::clear() {
    dropDecoded(true);
    for (auto& [path, e] : entries_) SDL_DestroyTexture(e.texture);
    entries_.clear();
    ++generation_;
    headers_.clear();
    failed_.clear();
    bytes_ = 0;
}

const TextureCache::Header& TextureCache::header(const std::string& path) {
    const long long stamp = fileStamp(path);
    auto it = headers_.find(path);
    if (it != headers_.end() && it->second.stamp == stamp) return it->second;
    return headers_[path] = readHeader(path, stamp);
}

ImageInfo TextureCache::info(const std::string& path, float scale, float shownWidth, float shownHeight,
                             bool sizeOnly, bool whole) {
    ImageInfo out;
    const Header base = header(path);
    Header shown = base;
    out.pathShown = path;
    out.loaded = base.exists;
    out.width = base.width;
    out.height = base.height;
    if (twinWanted(base, scale, shownWidth, shownHeight)) {
        const std::string twin = twinPath(path);
        const Header t = header(twin);
        if (t.exists) {
            out.loaded = true;
            out.pathShown = twin;
            // the 1x size when the 1x file is there, else half the twin
            out.width = base.exists ? base.width : (t.width + 1) / 2;
            out.height = base.exists ? base.height : (t.height + 1) / 2;
            shown = t;
        }
    }
    if (!out.loaded) return out;
    // A JPEG shown at a fixed size is decoded no larger than the screen shows it, unless
    // start-up is decoding it whole already.
    if (!whole) {
        out.decodeEighths = eighthsFor(shown, scale, shownWidth, shownHeight);
        if (out.decodeEighths < 8 && early_ && !early_->started(out.pathShown, out.decodeEighths) &&
            early_->started(out.pathShown))
            out.decodeEighths = 8;
    }
    if (!sizeOnly && !holdAhead_) decodeAhead(out.pathShown, out.decodeEighths);
    return out;
}

int TextureCache::countOf(const std::string& path) const {
    int n = 0;
    for (int eighths = 1; eighths <= 8; ++eighths) n += int(entries_.count(textureKey(path, eighths)));
    return n;
}

const TextureCache::Entry* TextureCache::get(const std::string& path, long long frame, bool intoCache, int eighths) {
    if (path.empty()) return nullptr;
    eighths = std::clamp(eighths, 1, 8);
    frame_ = std::max(frame_, frame);
    const std::string scaledKey = eighths < 8 ? textureKey(path, eighths) : std::string();
    const std::string& key = eighths < 8 ? scaledKey : path;  // no copy for a whole decode
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame;
        it->second.shownDirectly = it->second.shownDirectly || !intoCache;
        return &it->second;
    }
    const auto f = failed_.find(path);
    if (f != failed_.end() && f->second == fileStamp(path)) return nullptr;

    SDL_Surface* surface = nullptr;
    if (auto d = decoding_.find(key); d != decoding_.end()) {
        d->second.job->run();  // still waiting for a worker: decoded here rather than waited for
        surface = d->second.surface.get();
        decoding_.erase(d);
    } else {
        surface = inTextureFormat(decodePictureAtEighths(path, eighths), opaqueFormat_, alphaFormat_);
    }
    const bool opaque = surface && isOpaque(surface);
    SDL_Texture* texture = surface ? makeTexture(surface) : nullptr;
    if (!texture) {
        if (surface) SDL_FreeSurface(surface);
        failed_[path] = fileStamp(path);
        return nullptr;
    }
    Entry e;
    e.texture = texture;
    e.width = surface->w;
    e.height = surface->h;
    e.opaque = opaque;
    e.bytes = std::size_t(surface->w) * std::size_t(surface->h) * 4;
    e.lastUsed = frame;
    e.shownDirectly = !intoCache;
    SDL_FreeSurface(surface);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);  // scaled pictures stay smooth
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    bytes_ += e.bytes;
    failed_.erase(path);
    ++made_;
    return &(entries_[key] = e);
}

const TextureCache::Entry* TextureCache::get(const std::string& path, long long frame, Remembered& kept,
                                             bool intoCache, int eighths) {
    if (kept.entry && kept.generation == generation_ && kept.path == path && kept.eighths == eighths) {
        // an entry of this cache, not let go since: as get finds it
        frame_ = std::max(frame_, frame);
        Entry* e = const_cast<Entry*>(kept.entry);
        e->lastUsed = frame;
        e->shownDirectly = e->shownDirectly || !intoCache;
        return kept.entry;
    }
    if (kept.path != path || !kept.entry) {
        kept.path = path;
        kept.pathHash = std::hash<std::string>{}(path);
    }
    kept.eighths = eighths;
    kept.entry = get(path, frame, intoCache, eighths);
    kept.generation = generation_;
    return kept.entry;
}

TextureCache::Entries::iterator TextureCache::drop(Entries::iterator it) {
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= it->second.bytes;
    ++generation_;
    return entries_.erase(it);
}

SDL_Texture* TextureCache::makeTexture(SDL_Surface* surface) {
    const std::uint32_t f = surface->format->format;
    if (f != SDL_PIXELFORMAT_UNKNOWN && (f == opaqueFormat_ || f == alphaFormat_)) {
        // already in the renderer's format: a copy, no conversion on the main thread
        if (SDL_Texture* t = SDL_CreateTexture(renderer_, f, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h)) {
            if (SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) == 0) return t;
            SDL_DestroyTexture(t);
        }
    }
    return SDL_CreateTextureFromSurface(renderer_, surface);
}

void TextureCache::releaseLarge(const std::function<bool(const Entry&)>& unneeded) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.bytes >= kBakedReleaseBytes && unneeded(it->second)) {
            it = drop(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::releaseUnneeded(const std::function<bool(const std::string&, int)>& unneeded) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // the key is the path, or the path, a NUL and the decode scale's digit
        const std::string& key = it->first;
        const std::size_t nul = key.find('\0');
        if (it->second.lastUsed < frame_ &&
            (nul == std::string::npos ? unneeded(key, 8) : unneeded(key.substr(0, nul), key[nul + 1] - '0'))) {
            it = drop(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::decodeSoon(const std::string& path, int eighths) { decodeAhead(path, std::clamp(eighths, 1, 8)); }

void TextureCache::releaseBaked() {
    releaseLarge([](const Entry& e) { return !e.shownDirectly; });
}

void TextureCache::keptInCopies(const std::string& path, int eighths) {
    eighths = std::clamp(eighths, 1, 8);
    auto it = entries_.find(eighths < 8 ? textureKey(path, eighths) : path);
    if (it != entries_.end()) it->second.keptInCopies = true;
}

void TextureCache::trim(long long frame, bool scenesGone) {
    frame_ = std::max(frame_, frame);
    dropDecoded(false);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.keptInCopies && it->second.lastUsed + kCopiedReleaseFrames < frame_) {
            it = drop(it);
        } else {
            ++it;
        }
    }
    // Early decodings nobody asked for by now (another twin was chosen) are let go.
    if (early_ && frame_ > kDecodedKeepFrames) early_.reset();
    // A large picture drawn only into cached groups (the background behind every scene) is
    // held by their textures already: a second copy of its megabytes would only wait for
    // the rare frame that draws such a group again. One no image has shown for a while
    // belongs to a scene that is gone.
    releaseLarge([&](const Entry& e) {
        return !e.shownDirectly || e.lastUsed + (scenesGone ? 0 : kUnshownReleaseFrames) < frame_;
    });
    while (bytes_ > budget_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.lastUsed < frame && (oldest == entries_.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == entries_.end()) return;
        drop(oldest);
    }
}

}  // namespace engine
