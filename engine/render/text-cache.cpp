/*
 * Turns a text, its style and a scale into a texture that is rendered once and then reused by
 * later frames. A look-up stamps the entry with the caller's frame number, and trim compares those
 * stamps to decide what goes. Entries live in a hash map whose nodes do not move on a rehash, so a
 * returned pointer holds until its entry is dropped or the cache cleared. Frame numbers are
 * expected not to run backwards.
 */
#include "engine/render/text-cache.hpp"

#include <SDL2/SDL.h>

#include <functional>

#include "engine/render/fonts.hpp"

namespace engine {

std::size_t TextCache::KeyHash::operator()(const KeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string_view>{}(k.font));
    mix(std::hash<float>{}(k.size));
    mix(std::hash<float>{}(k.wrapWidth));
    mix(std::hash<float>{}(k.scale));
    // Bold takes bit 0 and the alignment the bits above it, so the two cannot collide: bold with
    // alignment 2 gives 1 | 4 = 5.
    mix(std::size_t(k.bold) | std::size_t(k.align) << 1);
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer, std::shared_ptr<FontService> fonts, std::size_t budgetBytes,
                     long long keepFrames)
    : renderer_(renderer), fonts_(std::move(fonts)), budget_(budgetBytes), keepFrames_(keepFrames) {}

TextCache::~TextCache() { clear(); }

void TextCache::clear() {
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
    entries_.clear();
    replaced_.clear();
    bytes_ = 0;
    // Lets holders of entry pointers notice that they all dangle now.
    ++clears_;
}

void TextCache::drop(Entries::iterator it) {
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= it->second.bytes;
    entries_.erase(it);
}

const TextCache::Entry* TextCache::get(const std::string& text, const TextStyle& style, float scale, long long frame) {
    if (text.empty() || !fonts_) return nullptr;
    // not-a-number equals nothing, not even itself: it would never be found again
    auto num = [](float v) { return v == v ? v : 0.0f; };
    // The key borrows the caller's strings for the look-up; owned copies are made only when a new
    // entry is stored.
    const KeyView key{text, style.font, style.bold, num(style.size), num(style.wrapWidth), num(scale), style.align};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second : nullptr;
    }
    Entry e;
    e.lastUsed = frame;
    if (SDL_Surface* s = fonts_->render(text, style, scale)) {
        e.texture = SDL_CreateTextureFromSurface(renderer_, s);
        if (e.texture) {
            e.width = s->w;
            e.height = s->h;
            // Counted at four bytes a pixel: 200 by 50 comes to 40000. A blank entry counts as 0.
            e.bytes = std::size_t(s->w) * std::size_t(s->h) * 4;
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        }
        SDL_FreeSurface(s);
    }
    bytes_ += e.bytes;
    // blank results are remembered too, so whitespace is not re-rendered every frame
    Entry& stored = entries_.emplace(Key{text, style.font, style.bold, key.size, key.wrapWidth, key.scale, style.align}, e)
                        .first->second;
    return stored.texture ? &stored : nullptr;
}

void TextCache::replaced(const Entry* before) {
    for (const auto& [key, e] : entries_)
        if (&e == before) {
            // `before` is compared by address and not read, so null matches nothing.
            replaced_.push_back(key);
            return;
        }
}

void TextCache::trim(long long frame) {
    for (const Key& key : replaced_) {
        auto it = entries_.find(key);
        // A key noted twice is no longer found the second time.
        if (it != entries_.end() && it->second.lastUsed < frame) drop(it);
    }
    replaced_.clear();
    // With 120 frames kept and `oldest_` at 10, the sweep first runs at frame 131.
    if (frame - oldest_ > keepFrames_) {  // else none can be that old (see eraseUnused)
        long long earliest = frame;
        for (auto it = entries_.begin(); it != entries_.end();) {
            // Taken first, as drop invalidates `it`.
            auto next = std::next(it);
            if (frame - it->second.lastUsed > keepFrames_) drop(it);
            else earliest = std::min(earliest, it->second.lastUsed);
            it = next;
        }
        oldest_ = earliest;
    }
    while (bytes_ > budget_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.lastUsed < frame && (oldest == entries_.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        // What remains was used this frame, so the total may stay over budget.
        if (oldest == entries_.end()) return;
        drop(oldest);
    }
}

}  // namespace engine
