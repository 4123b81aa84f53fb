/*
 * Turns text draw requests into textures and hands the same texture back while a label's look
 * stays the same. A request becomes a key of text and style; on a miss the picture comes from the
 * label store on disk, or is rendered with SDL_ttf, whose fonts are opened at the first label that
 * needs them. Labels first needed early in a run are noted and written to the store once, from the
 * periodic sweep. That sweep also frees long idle textures when their total size passes a budget.
 */
#include "platform/sdl/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/CacheFile.h"
#include "platform/sdl/SdlColor.h"
#include "platform/sdl/Ttf.h"

namespace plat {

namespace {

constexpr const char* kFontFiles[2] = {"Inter-ExtraBold.otf", "Inter-SemiBold.otf"};

// Bytes 255, 128, 0 pack to 0xff8000.
uint32_t packRgb(const eng::Color& c) {
    return uint32_t(toByte(c.r)) << 16 | toByte(c.g) << 8 | toByte(c.b);
}

// Reads the low 24 bits, which is why an outline key must be shifted right by 8 before it comes
// here.
SDL_Color unpack(uint32_t rgb, uint8_t alpha) {
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha};
}

}  // namespace

// The running value is shifted into each step, so the same numbers in different fields give
// different hashes.
size_t TextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    for (uint32_t v : {uint32_t(k.font), uint32_t(k.sizePx), k.fill, uint32_t(k.outlinePx), k.outline,
                       uint32_t(k.align)}) {
        h ^= std::hash<uint32_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

// The label's identity in the store. "Play" in font 0 at 32 px, white, with a 2 px opaque black
// outline and align 0 becomes "Play", a newline, then "0 32 ffffff 2 000000ff 0". A field that
// changes the picture must appear here too, or two different labels would share one stored
// picture.
std::string TextCache::Key::name() const {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\n%d %d %06x %d %08x %d", font, sizePx, unsigned(fill), outlinePx,
                  unsigned(outline), align);
    return text + numbers;
}

TextCache::TextCache(SDL_Renderer* renderer, const std::string& fontDir, Log log, const std::string& storeDir)
    : renderer_(renderer), log_(std::move(log)), fontDir_(fontDir) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (!storeDir.empty()) {
        // The pictures depend on the build and the fonts.
        std::string key = eng::buildId();
        for (const char* file : kFontFiles)
            key += std::string(" ") + file + " " + eng::fileStamp(fontDir + "/" + file);
        store_ = std::make_unique<LabelStore>(storeDir, key);
    }
    // With the first screen's labels kept, the fonts' library (and what it pulls in, a megabyte and a
    // millisecond of loading) waits until a label must be rendered; else it loads while the first
    // pictures are made.
    if (!store_ || store_->empty()) loadTtfSoon();
}

void TextCache::openFonts() {
    // Set before anything can fail, so a missing library or font is logged once and not tried
    // again for every label.
    opened_ = true;
    std::string error;
    const Ttf* ttf = plat::ttf(error);
    if (!ttf) {
        log_("text off: " + error);
        return;
    }
    if (ttf->init() != 0) {
        log_(std::string("text off: SDL_ttf cannot start: ") + TTF_GetError());
        return;
    }
    ttf_ = ttf;
    ttfStarted_ = true;
    for (int i = 0; i < 2; ++i) {
        const std::string path = fontDir_ + "/" + kFontFiles[i];
        // SDL_RWFromConstMem does not copy, and SDL_ttf reads glyphs from these bytes as it needs
        // them, so they must be held as long as the font is open.
        fontBytes_[i] = eng::sharedFile(path);
        if (!fontBytes_[i]) {
            log_("font missing: " + path + ": it cannot be read");
            // The other font can still open; labels in this one come back without a texture.
            continue;
        }
        SDL_RWops* bytes = SDL_RWFromConstMem(fontBytes_[i]->data(), int(fontBytes_[i]->size()));
        fonts_[i] = bytes ? ttf->openFontRw(bytes, 1, 16) : nullptr;
        if (!fonts_[i]) {
            log_("font missing: " + path + ": " + TTF_GetError());
            continue;
        }
        ttf->setFontHinting(fonts_[i], TTF_HINTING_LIGHT);
        sizes_[i] = 16;
    }
}

// Changing size or outline makes SDL_ttf drop the font's cached glyphs, so each is set only when
// it differs from the last one set. The font must be open.
void TextCache::style(int font, int sizePx, int outlinePx) {
    if (sizes_[font] != sizePx) {
        ttf_->setFontSize(fonts_[font], sizePx);
        sizes_[font] = sizePx;
    }
    if (outlines_[font] != outlinePx) {
        ttf_->setFontOutline(fonts_[font], outlinePx);
        outlines_[font] = outlinePx;
    }
}

// The renderer must still exist here, and fonts must be closed before the library quits. Labels
// gathered but not yet stored are not written.
TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) {
        if (entry.rendered.texture) SDL_DestroyTexture(entry.rendered.texture);
    }
    for (TTF_Font* font : fonts_) {
        if (font) ttf_->closeFont(font);
    }
    if (ttfStarted_) ttf_->quit();
}

// The reference points into `entries_` and holds until sweep() drops that label. A label that
// could not be made is cached as well, without a texture, so it is not retried and logged every
// frame.
const TextCache::Rendered& TextCache::get(const eng::DrawText& text, double now) {
    static const Rendered kNothing;
    // Sizes 31.6 and 32.4 both become 32 and share one texture; a size that rounds to 0 draws
    // nothing.
    const int sizePx = int(std::lround(text.sizePx));
    const int font = int(text.font);
    if (text.text.empty() || sizePx < 1 || font < 0 || font > 1) return kNothing;

    Key key;
    key.text = text.text;
    key.font = font;
    key.sizePx = sizePx;
    key.fill = packRgb(text.color);
    if (text.outlinePx > 0) {
        // A thin outline of 0.3 px would round to none, so it is raised to 1.
        key.outlinePx = std::max(1, int(std::lround(text.outlinePx)));
        // The label's alpha is applied to the whole texture when it is drawn, so the outline keeps
        // only its opacity relative to the fill: a label fading as a whole reuses one texture.
        const float relative = text.color.a > 0 ? text.outlineColor.a / text.color.a : text.outlineColor.a;
        // Laid out as 0xRRGGBBAA. With text and outline both at alpha 0.5 the ratio is 1, the same
        // key as when both are at 1.
        key.outline = packRgb(text.outlineColor) << 8 | toByte(relative);
    }
    // One-line labels leave the alignment at its default, so drawing them at different pivots does
    // not split them into several textures.
    if (text.text.find('\n') != std::string::npos) {
        key.align = text.pivotX < 0.25f   ? TTF_WRAPPED_ALIGN_LEFT
                    : text.pivotX > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER;
    }

    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Entry entry;
        const bool keep = store_ && !stored_ && now < kStoreSeconds;
        const std::string name = store_ ? key.name() : std::string();
        LabelStore::Label label;
        if (software_ && store_ && store_->has(name)) entry.rendered = readKept(name);
        if (entry.rendered.texture) {
            // (read back straight into its texture)
        } else if (store_ && store_->read(name, label)) {
            // The surface borrows `label.argb`, so `label` must outlive upload(). That call may
            // swap the channels in this buffer, which does no harm: store() reads the label from
            // disk again instead of using this copy.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                label.argb.data(), label.width, label.height, 32, label.width * 4, SDL_PIXELFORMAT_ARGB8888);
            entry.rendered = upload(surface, key.text);
        } else {
            if (store_ && store_->has(name))
                log_("the label \"" + key.text + "\" in " + store_->path() + " is damaged");
            if (!opened_) openFonts();
            entry.rendered = render(key, keep ? &label : nullptr);
            // The pixels are empty when rendering or conversion failed; such a label is not
            // gathered for the store.
            if (keep && !label.argb.empty()) {
                label.name = name;
                rendered_.emplace(name, std::move(label));
            }
        }
        // Labels read from the store are listed too, so that store() can carry them over beside
        // the new ones.
        if (keep) shown_.push_back(name);
        if (entry.rendered.texture)
            bytes_ += size_t(entry.rendered.width) * size_t(entry.rendered.height) * 4;
        it = entries_.emplace(std::move(key), entry).first;
    }
    it->second.lastUsed = now;
    return it->second.rendered;
}

// The store check comes before the once-a-second limit, so it runs on every call. Labels used
// within `kKeepSeconds` stay even when the total is over the budget.
void TextCache::sweep(double now) {
    if (store_ && !stored_ && now >= kStoreSeconds) store();
    if (now - lastSweep_ < 1.0) return;
    lastSweep_ = now;
    if (bytes_ <= kBudgetBytes) return;
    // Over the budget: the textures idle longest go first, until it fits again.
    std::vector<std::pair<double, const Key*>> idle;
    // Candidates are gathered first and erased afterwards, since erasing would invalidate the
    // iterator of this loop.
    for (const auto& [key, entry] : entries_)
        if (now - entry.lastUsed >= kKeepSeconds) idle.emplace_back(entry.lastUsed, &key);
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lastUsed, key] : idle) {
        if (bytes_ <= kBudgetBytes) break;
        auto it = entries_.find(*key);
        const Rendered& r = it->second.rendered;
        if (r.texture) SDL_DestroyTexture(r.texture);
        // Must mirror what get() added: a 200 by 50 label counts 40000 bytes. Entries without a
        // texture have size 0 and change nothing. `r` is gone after the erase, so this comes
        // first.
        bytes_ -= size_t(r.width) * size_t(r.height) * 4;
        entries_.erase(it);
    }
}

void TextCache::store() {
    // Set before writing, so there is one attempt per run even if it fails, and get() stops
    // gathering labels.
    stored_ = true;
    // Nothing new: the store holds this run's first labels already.
    if (rendered_.empty()) return;
    std::vector<LabelStore::Label> labels;
    // Pixels rendered in this run are moved out of memory, the others are read back from the
    // store; a label found in neither is left out.
    for (const std::string& name : shown_) {
        auto it = rendered_.find(name);
        LabelStore::Label label;
        if (it != rendered_.end())
            labels.push_back(std::move(it->second));
        else if (store_->read(name, label))
            labels.push_back(std::move(label));
    }
    if (!store_->write(labels)) log_("cannot keep the labels in " + store_->path());
    shown_.clear();
    rendered_.clear();
}

TextCache::Rendered TextCache::render(const Key& key, LabelStore::Label* keep) {
    TTF_Font* font = fonts_[key.font];
    if (!font) return {};
    ++renders_;
    // The previous label may have left an outline set on this font, so it is cleared before the
    // fill is rendered.
    style(key.font, key.sizePx, 0);
    ttf_->setFontWrappedAlign(font, key.align);
    SDL_Surface* surface = ttf_->renderUtf8BlendedWrapped(font, key.text.c_str(), unpack(key.fill, 255), 0);
    if (!surface) {
        log_("cannot draw text \"" + key.text + "\": " + TTF_GetError());
        return {};
    }
    if (key.outlinePx > 0) {
        // The outline is the same text rendered fatter; the fill goes on top of it, inset by the
        // outline's width.
        style(key.font, key.sizePx, key.outlinePx);
        SDL_Surface* back = ttf_->renderUtf8BlendedWrapped(font, key.text.c_str(),
                                                           unpack(key.outline >> 8, uint8_t(key.outline)), 0);
        if (back) {
            // Blending lets the soft edges of the fill mix with the outline instead of replacing
            // it with half-transparent pixels.
            SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
            SDL_Rect at{key.outlinePx, key.outlinePx, surface->w, surface->h};
            SDL_BlitSurface(surface, nullptr, back, &at);
            SDL_FreeSurface(surface);
            // From here `surface` is the combined picture. If the outline could not be rendered,
            // the fill alone is used.
            surface = back;
        } else {
            log_("cannot draw the outline of \"" + key.text + "\": " + TTF_GetError());
        }
    }
    // This has to come before upload(), which may swap the channels in place and frees the
    // surface.
    if (keep) {
        // Kept as the store holds it: ARGB8888, rows end to end.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            keep->width = argb->w;
            keep->height = argb->h;
            keep->argb.resize(std::size_t(argb->w) * std::size_t(argb->h) * 4);
            // Copied row by row because a surface's pitch may be larger than its width times 4.
            for (int y = 0; y < argb->h; ++y)
                std::memcpy(
                    &keep->argb[std::size_t(y) * std::size_t(argb->w) * 4],
                    static_cast<const uint8_t*>(argb->pixels) + std::size_t(y) * std::size_t(argb->pitch),
                    std::size_t(argb->w) * 4);
            SDL_FreeSurface(argb);
        }
    }
    return upload(surface, key.text);
}

TextCache::Rendered TextCache::readKept(const std::string& name) {
    // A software texture's memory is its surface's, rows end to end in the store's own format: the
    // label is read straight into it.
    Rendered out;
    if (!store_->size(name, out.width, out.height)) return {};
    out.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    out.width, out.height);
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = out.texture && SDL_LockTexture(out.texture, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        // The store is given just a pointer and no pitch, so padded rows would skew the picture. A
        // mismatch counts as a failure, and get() then reads the label through a buffer.
        ok = pitch == out.width * 4 && store_->read(name, static_cast<uint8_t*>(pixels));
        SDL_UnlockTexture(out.texture);
    }
    if (!ok) {
        if (out.texture) SDL_DestroyTexture(out.texture);
        return {};
    }
    SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
    return out;
}

// Takes ownership of `surface` and frees it on success and failure alike. Null is accepted and
// logged, so callers can pass on the result of a surface creation unchecked.
TextCache::Rendered TextCache::upload(SDL_Surface* surface, const std::string& text) {
    if (!surface) {
        log_("cannot hold the picture of \"" + text + "\": " + SDL_GetError());
        return {};
    }
    Rendered out;
    if (software_ || surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    } else {
        // ARGB8888 to RGBA bytes in place: the surface is ours and goes right after.
        for (int y = 0; y < surface->h; ++y)
            swapRedBlue(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                        surface->w);
        out.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                        surface->w, surface->h);
        if (out.texture && SDL_UpdateTexture(out.texture, nullptr, surface->pixels, surface->pitch) != 0) {
            SDL_DestroyTexture(out.texture);
            out.texture = nullptr;
        }
    }
    // The size is read before the surface is freed.
    out.width = surface->w;
    out.height = surface->h;
    SDL_FreeSurface(surface);
    if (!out.texture) {
        log_("cannot make a texture for \"" + text + "\": " + SDL_GetError());
        return {};
    }
    // A texture from SDL_CreateTexture starts without blending, which would draw the transparent
    // pixels around the glyphs as a solid box.
    SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
    return out;
}

}  // namespace plat
