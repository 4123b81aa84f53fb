#pragma once
// Renders labels with SDL2_ttf and keeps each texture while it is in use, so a frame that shows
// the same labels as the one before renders no text at all.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "SDL.h"
#include "SDL_ttf.h"
#include "engine/Platform.h"
#include "engine/SharedFile.h"
#include "platform/sdl/LabelStore.h"

namespace plat {

struct Ttf;

class TextCache {
public:
    using Log = std::function<void(const std::string&)>;

    struct Rendered {
        SDL_Texture* texture = nullptr;  // null: nothing to draw (empty text, missing font, failure)
        int width = 0, height = 0;
    };

    // Textures unused for this long are dropped once the cache holds more than kBudgetBytes: a menu's
    // few hundred numbers, scrolled out of view and back, are then drawn once and reused.
    static constexpr double kKeepSeconds = 3.0;
    static constexpr size_t kBudgetBytes = size_t(16) << 20;

    // The labels shown in a run's first second are kept in `storeDir` (none when empty), and the next
    // run reads them back from there instead of rendering them.
    static constexpr double kStoreSeconds = 1.0;

    // `fontDir` holds Inter-ExtraBold.otf and Inter-SemiBold.otf, opened when the first label is
    // rendered (from the bytes the sprites' fonts read, when they have read them).
    TextCache(SDL_Renderer* renderer, const std::string& fontDir, Log log, const std::string& storeDir = "");
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The label's texture, its fill and outline baked in at full opacity (the caller applies the
    // label's alpha). `now` is in seconds.
    const Rendered& get(const eng::DrawText& text, double now);
    // Opens the fonts ahead of the first label, unless they are open already: true when it did.
    bool openNow() {
        if (opened_) return false;
        openFonts();
        return true;
    }
    // Drops the textures not used since `now - kKeepSeconds`, and writes the store once its time has
    // come. Cheap to call every frame.
    void sweep(double now);

    int renders() const { return renders_; }
    size_t size() const { return entries_.size(); }
    size_t bytes() const { return bytes_; }

private:
    struct Key {
        std::string text;
        int font = 0;
        int sizePx = 0;
        uint32_t fill = 0;  // RGB
        int outlinePx = 0;
        uint32_t outline = 0;  // RGB and alpha relative to the fill's
        int align = 0;         // line alignment, only for text of several lines
        bool operator==(const Key&) const = default;
        std::string name() const;  // in the store
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Rendered rendered;
        double lastUsed = 0;
    };

    Rendered render(const Key& key, LabelStore::Label* keep);
    Rendered upload(SDL_Surface* surface, const std::string& text);
    // A kept label straight into a software texture; nothing when it cannot be (the caller tries the
    // other way, which also tells a damaged label).
    Rendered readKept(const std::string& name);
    // Sets the font's size and outline where they differ from what it has: SDL_ttf forgets the
    // glyphs it has drawn whenever either is set, and a menu's numbers share their digits.
    void style(int font, int sizePx, int outlinePx);
    void openFonts();
    void store();

    SDL_Renderer* renderer_;
    Log log_;
    std::string fontDir_;
    const Ttf* ttf_ = nullptr;  // null until the fonts are opened, and when text is off
    bool opened_ = false;
    bool ttfStarted_ = false;
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    eng::SharedBytes fontBytes_[2];                 // what each font reads from, for as long as it is open
    int sizes_[2] = {0, 0}, outlines_[2] = {0, 0};  // what each font is set to
    // Labels go up in the pictures' own format where the renderer draws with shaders, so that it
    // needs no second program for them.
    bool software_ = false;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    double lastSweep_ = 0;
    size_t bytes_ = 0;  // of the textures held
    int renders_ = 0;
    // The store, and what this run showed in its first second: the names in the order shown, and the
    // pictures of those that were rendered (the others are in the store already).
    std::unique_ptr<LabelStore> store_;
    bool stored_ = false;
    std::vector<std::string> shown_;
    std::unordered_map<std::string, LabelStore::Label> rendered_;
};

}  // namespace plat
