#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/SdlColor.h"

namespace plat {

namespace {

// An id is generation << 16 | slot, generation 1..32767, so ids are positive and -1 is "none".
constexpr int kSlotBits = 16;
constexpr int kMaxSlots = 1 << kSlotBits;
constexpr int kMaxGeneration = 32767;

// The first pictures copied opaque side by side over the whole screen (the background, or its two
// halves) leave nothing to clear: a window-sized fill saved on every frame drawn.
bool covered(SDL_Renderer* renderer, const std::vector<RawQuad>& quads) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    float right = 0;
    for (const RawQuad& q : quads) {
        if (!q.texture || q.blend != SDL_BLENDMODE_NONE || q.dst.y > 0 || q.dst.y + q.dst.h < float(h) ||
            q.dst.x > right)
            return false;
        right = std::max(right, q.dst.x + q.dst.w);
        if (right >= float(w)) return true;
    }
    return false;
}

// A quad's place in whole pixels, cut as SDL's software renderer cuts it (towards zero, the size apart
// from the corner): a 1:1 copy stays sharp on a GPU, whose filtering would blur one put between pixels,
// and every renderer draws the same frame. False when nothing of it is left to draw.
bool wholePixels(const eng::DrawQuad& quad, SDL_FRect& dst) {
    dst = {std::trunc(quad.dstX), std::trunc(quad.dstY), std::trunc(quad.dstW), std::trunc(quad.dstH)};
    return dst.w > 0 && dst.h > 0;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const std::string& fontDir, Clock clock, Log log,
                         const std::string& labelDir)
    : renderer_(renderer), clock_(std::move(clock)), log_(log), text_(renderer, fontDir, log, labelDir) {
    // The software renderer blits fastest (a plain copy for opaque pictures) from its framebuffer's
    // own format, ARGB8888; pictures are converted once into it as they are uploaded.
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
    for (Slot& slot : slots_) {
        if (slot.texture) SDL_DestroyTexture(slot.texture);
    }
}

int SdlRenderer::createTexture(const eng::Image& image) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        log_("cannot create a texture from an image of " + std::to_string(image.width) + "x" +
             std::to_string(image.height) + " with " + std::to_string(image.rgba.size()) + " bytes");
        return -1;
    }
    return createTexture(
        image.width, image.height, image.opaque,
        [&](uint8_t* rgba, int pitch) {
            if (pitch == image.width * 4) {
                std::memcpy(rgba, image.rgba.data(), size_t(pitch) * size_t(image.height));
            } else {
                for (int y = 0; y < image.height; ++y)
                    std::memcpy(rgba + size_t(y) * size_t(pitch),
                                &image.rgba[size_t(y) * size_t(image.width) * 4], size_t(image.width) * 4);
            }
            return true;
        },
        image.rgba.data());
}

int SdlRenderer::createTexture(int width, int height, bool opaque, const eng::Platform::TextureFill& fill,
                               const uint8_t* ready) {
    if (width <= 0 || height <= 0) {
        log_("cannot create a texture of " + std::to_string(width) + "x" + std::to_string(height));
        return -1;
    }
    if (freeSlots_.empty() && slots_.size() >= size_t(kMaxSlots)) {
        log_("cannot create a texture: " + std::to_string(kMaxSlots) + " textures are alive");
        return -1;
    }
    SDL_Texture* texture = software_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                         SDL_TEXTUREACCESS_STREAMING, width, height)
                                     : SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                         SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        log_("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
             " texture: " + SDL_GetError());
        return -1;
    }
    void* pixels = nullptr;
    int pitch = 0;
    bool filled = false;
    // A software texture is locked in place: the picture is written and converted right there.
    if (software_ && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        filled = fill(static_cast<uint8_t*>(pixels), pitch);
        for (int y = 0; filled && y < height; ++y)
            swapRedBlue(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch), width);
        SDL_UnlockTexture(texture);
    } else if (ready) {
        filled = SDL_UpdateTexture(texture, nullptr, ready, width * 4) == 0;
    } else {
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        filled =
            fill(rgba.data(), width * 4) && SDL_UpdateTexture(texture, nullptr, rgba.data(), width * 4) == 0;
    }
    if (!filled) {
        SDL_DestroyTexture(texture);
        return -1;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

    int index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = int(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[size_t(index)];
    slot.texture = texture;
    slot.width = width;
    slot.height = height;
    slot.opaque = opaque;
    slot.generation = uint16_t(slot.generation % kMaxGeneration + 1);
    return int(slot.generation) << kSlotBits | index;
}

void SdlRenderer::destroyTexture(int texture) {
    if (!find(texture)) return;
    const int index = texture & (kMaxSlots - 1);
    Slot& slot = slots_[size_t(index)];
    SDL_DestroyTexture(slot.texture);
    slot.texture = nullptr;
    freeSlots_.push_back(index);
}

const SdlRenderer::Slot* SdlRenderer::find(int texture) const {
    if (texture < 0) return nullptr;
    const size_t index = size_t(texture & (kMaxSlots - 1));
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (!slot.texture || slot.generation != (texture >> kSlotBits)) return nullptr;
    return &slot;
}

void SdlRenderer::draw(const eng::DrawList& frame) {
    resolve(frame, quads_);
    submit(renderer_, frame.clear, quads_);
}

void SdlRenderer::resolve(const eng::DrawList& frame, std::vector<RawQuad>& out) {
    out.clear();
    const double now = clock_();
    text_.sweep(now);
    for (const eng::DrawItem& item : frame.items) {
        RawQuad raw;
        if (item.isText) {
            const eng::DrawText& text = item.text;
            raw.color.a = toByte(text.color.a);
            if (raw.color.a == 0) continue;
            const TextCache::Rendered& rendered = text_.get(text, now);
            if (!rendered.texture) continue;
            const float w = float(rendered.width), h = float(rendered.height);
            raw.texture = rendered.texture;
            raw.src = {0, 0, rendered.width, rendered.height};
            // Whole pixels keep the glyphs as sharp as they were rendered.
            raw.dst = {std::round(text.x - text.pivotX * w), std::round(text.y - text.pivotY * h), w, h};
        } else {
            const eng::DrawQuad& quad = item.quad;
            if (quad.fill) {
                raw.color = toSdl(quad.color);
                if (raw.color.a == 0 || quad.dstW <= 0 || quad.dstH <= 0) continue;
                if (!wholePixels(quad, raw.dst)) continue;
                out.push_back(raw);
                continue;
            }
            const Slot* slot = find(quad.texture);
            if (!slot || !wholePixels(quad, raw.dst)) continue;
            raw.color = toSdl(quad.color);
            if (raw.color.a == 0) continue;
            raw.texture = slot->texture;
            // Copying an opaque picture need not blend.
            if (slot->opaque && raw.color.a == 255) raw.blend = SDL_BLENDMODE_NONE;
            if (quad.srcW > 0 && quad.srcH > 0) {
                raw.src = {int(std::lround(quad.srcX)), int(std::lround(quad.srcY)),
                           int(std::lround(quad.srcW)), int(std::lround(quad.srcH))};
            } else {
                raw.src = {0, 0, slot->width, slot->height};
            }
            raw.flipX = quad.flipX;
        }
        out.push_back(raw);
    }
}

void SdlRenderer::submit(SDL_Renderer* renderer, const eng::Color& clear, const std::vector<RawQuad>& quads) {
    if (!covered(renderer, quads)) {
        const SDL_Color c = toSdl(clear);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer);
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (const RawQuad& q : quads) {
        if (!q.texture) {
            SDL_SetRenderDrawColor(renderer, q.color.r, q.color.g, q.color.b, q.color.a);
            SDL_RenderFillRectF(renderer, &q.dst);
            continue;
        }
        SDL_SetTextureColorMod(q.texture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(q.texture, q.color.a);
        SDL_SetTextureBlendMode(q.texture, q.blend);
        if (q.flipX)
            SDL_RenderCopyExF(renderer, q.texture, &q.src, &q.dst, 0, nullptr, SDL_FLIP_HORIZONTAL);
        else
            SDL_RenderCopyF(renderer, q.texture, &q.src, &q.dst);
    }
}

}  // namespace plat
