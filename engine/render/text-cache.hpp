#pragma once
// Rendered text blocks kept as textures, keyed by everything that changes their pixels.
// The colour is not part of the key: blocks are white and tinted when drawn. Entries not
// drawn for a while are dropped, and the total stays under a byte budget.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

#include "engine/display/display-object.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontService;

class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
        std::size_t bytes = 0;
        long long lastUsed = 0;
    };

    TextCache(SDL_Renderer* renderer, std::shared_ptr<FontService> fonts,
              std::size_t budgetBytes = std::size_t(48) << 20, long long keepFrames = 120);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // nullptr for empty text or when nothing could be rendered.
    const Entry* get(const std::string& text, const TextStyle& style, float scale, long long frame);
    // A text that showed the block `before` shows another now: the next trim drops it
    // unless a text used it in that frame.
    void replaced(const Entry* before);
    // Drops the blocks replaced and not used this frame, entries unused for `keepFrames`
    // frames, then the oldest beyond the budget.
    void trim(long long frame);
    void clear();
    // Counts the times every block went at once. Between two, a block found in one frame and
    // marked in use in each since (get, keep) is still kept: trim drops none of a frame's.
    std::uint64_t clears() const { return clears_; }
    // A block found before (and kept since) is in use this frame, as get would have marked it.
    static void keep(const Entry* entry, long long frame) { const_cast<Entry*>(entry)->lastUsed = frame; }

    int count() const { return int(entries_.size()); }
    std::size_t bytes() const { return bytes_; }

private:
    // Everything that changes a block's pixels; looked up through a view of the asking
    // text's own strings, so a frame's look-ups copy and format nothing.
    struct KeyView {
        std::string_view text, font;
        bool bold = false;
        float size = 0, wrapWidth = 0, scale = 0;
        TextAlign align = TextAlign::Left;
        bool operator==(const KeyView&) const = default;
    };
    struct Key {
        std::string text, font;
        bool bold = false;
        float size = 0, wrapWidth = 0, scale = 0;
        TextAlign align = TextAlign::Left;
        KeyView view() const { return {text, font, bold, size, wrapWidth, scale, align}; }
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const;
        std::size_t operator()(const Key& k) const { return (*this)(k.view()); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView viewOf(const KeyView& k) { return k; }
        static KeyView viewOf(const Key& k) { return k.view(); }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return viewOf(a) == viewOf(b); }
    };
    using Entries = std::unordered_map<Key, Entry, KeyHash, KeyEqual>;
    void drop(Entries::iterator it);
    std::vector<Key> replaced_;

    SDL_Renderer* renderer_;
    std::shared_ptr<FontService> fonts_;
    std::size_t budget_;
    long long keepFrames_;
    std::size_t bytes_ = 0;
    std::uint64_t clears_ = 0;
    long long oldest_ = 0;  // the earliest use the last pass of trim left
    Entries entries_;
};

}  // namespace engine
