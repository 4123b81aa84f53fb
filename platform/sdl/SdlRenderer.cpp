/*
 * Keeps the game's pictures as SDL textures behind integer ids and paints a frame's draw list with
 * them. An upload, either whole or opened for its caller to fill, ends in a slot whose id is later
 * looked up by drawing and destruction. A draw first resolves the list into raw quads, then on a
 * software renderer swaps scaled pictures for ready-made copies, drops repeated background copies
 * and submits the rest in order. The scaled copies are keyed by their source texture's address, so
 * they must go before that texture does. Label textures come from the text cache, which can be
 * filled ahead of the first draw.
 */
#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/Parallel.h"
#include "platform/sdl/SdlColor.h"

namespace plat {

namespace {

// An id is generation << 16 | slot, generation 1..32767, so ids are positive and -1 is "none".
constexpr int kSlotBits = 16;
constexpr int kMaxSlots = 1 << kSlotBits;
// The largest generation that keeps an id positive: 32767 << 16 | 65535 is 2147483647, the top of
// a 32-bit int.
constexpr int kMaxGeneration = 32767;

// Stretched pictures are kept this many frames after their last draw (a clip's cells pass through the
// same sizes a few frames apart), up to a screenful of pixels in all, and no less than this many bytes.
constexpr long kStretchedFrames = 6;
constexpr size_t kStretchedLeast = size_t(4) << 20;

// A picture this big (a window's worth) is converted on several threads.
constexpr size_t kSpreadBytes = size_t(1) << 20;
// (a few: starting a thread costs some of what it saves)
constexpr unsigned kSpreadThreads = 4;

// The first pictures copied opaque side by side over the whole screen (the background, or its two
// halves) leave nothing to clear: a window-sized fill saved on every frame drawn.
bool covered(SDL_Renderer* renderer, const std::vector<RawQuad>& quads) {
    // If the size cannot be read the answer is false, which costs one clear but leaves no stale
    // pixels.
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    float right = 0;
    // On a 540-wide screen, halves at 0 and 270, each 270 wide, move right from 0 to 270 to 540
    // and the screen is covered. A second half starting at 271 would leave a column bare, so it
    // fails the test. The first quad that blends, is a plain fill or falls short of the full
    // height also ends the search.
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
    // A quad at 3.6 with width 10.7 becomes 3 and 10, so it ends at 13, not at the 14 that cutting
    // its right edge would give. A width of 0.9 becomes 0 and the quad is dropped.
    dst = {std::trunc(quad.dstX), std::trunc(quad.dstY), std::trunc(quad.dstW), std::trunc(quad.dstH)};
    return dst.w > 0 && dst.h > 0;
}

}  // namespace

// The log function is copied, not moved, into its member because the text cache is given it as
// well.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const std::string& fontDir, Clock clock, Log log,
                         const std::string& labelDir)
    : renderer_(renderer), clock_(std::move(clock)), log_(log), text_(renderer, fontDir, log, labelDir) {
    // The software renderer blits fastest (a plain copy for opaque pictures) from its framebuffer's
    // own format, ARGB8888; pictures are converted once into it as they are uploaded.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = info.flags & SDL_RENDERER_SOFTWARE;
        // A limit of 0 is taken as no limit wherever these two are tested.
        maxW_ = info.max_texture_width;
        maxH_ = info.max_texture_height;
    }
}

// Must run while the SDL renderer still exists, since destroying that frees its textures too.
// Freed slots have no tiles left, so nothing is destroyed twice; the scaled copies belong to the
// map and not to a slot.
SdlRenderer::~SdlRenderer() {
    for (Slot& slot : slots_)
        for (Tile& tile : slot.tiles) SDL_DestroyTexture(tile.texture);
    for (auto& [key, kept] : stretched_) SDL_DestroyTexture(kept.texture);
}

// Takes RGBA rows packed without gaps. A buffer shorter than width x height x 4 is refused here
// because the copy or upload below would read past its end.
int SdlRenderer::createTexture(const eng::Image& image) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        log_("cannot create a texture from an image of " + std::to_string(image.width) + "x" +
             std::to_string(image.height) + " with " + std::to_string(image.rgba.size()) + " bytes");
        return -1;
    }
    // The pixels are handed over in two forms: a fill that copies them into a locked texture, and
    // a plain pointer for uploads that can read them directly. Both are used within this call, so
    // the image need not outlive it.
    return createTexture(
        image.width, image.height, image.opaque,
        [&](uint8_t* rgba, int pitch) {
            // A locked texture may pad its rows; one large copy is right only when the pitch
            // equals the packed row length.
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

// Without ready pixels, fill is the source; it gets a buffer and that buffer's pitch in bytes, and
// returns false to give up. The result is an id for the caller to destroy, or -1.
int SdlRenderer::createTexture(int width, int height, bool opaque, const eng::Platform::TextureFill& fill,
                               const uint8_t* ready) {
    if (width <= 0 || height <= 0) {
        log_("cannot create a texture of " + std::to_string(width) + "x" + std::to_string(height));
        return -1;
    }
    // Checked before any texture is made, so that keep can count on a slot being available.
    if (slotsFull()) {
        log_("cannot create a texture: " + std::to_string(kMaxSlots) + " textures are alive");
        return -1;
    }
    std::vector<Tile> tiles;
    // A picture beyond the renderer's limit in either direction is cut into pieces; the rest of
    // the class still sees one id.
    if ((maxW_ > 0 && width > maxW_) || (maxH_ > 0 && height > maxH_)) {
        if (!makeTiles(width, height, fill, ready, tiles)) return -1;
    } else {
        SDL_Texture* texture = makeWhole(width, height, fill, ready);
        if (!texture) return -1;
        tiles.push_back({texture, {0, 0, width, height}});
    }
    return keep(std::move(tiles), width, height, opaque);
}

bool SdlRenderer::slotsFull() const {
    return freeSlots_.empty() && slots_.size() >= size_t(kMaxSlots);
}

// Takes over the tiles and gives them an id. Slot 3 on its first use gets generation 1 and id
// 65539; destroyed and used again it gets generation 2 and id 131075, so the old id no longer
// matches in find. After generation 32767 comes 1 again, never 0.
int SdlRenderer::keep(std::vector<Tile> tiles, int width, int height, bool opaque) {
    int index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = int(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[size_t(index)];
    slot.tiles = std::move(tiles);
    slot.width = width;
    slot.height = height;
    slot.opaque = opaque;
    slot.openPixels = nullptr;
    slot.generation = uint16_t(slot.generation % kMaxGeneration + 1);
    return int(slot.generation) << kSlotBits | index;
}

// Lets the caller write a picture straight into a texture's memory. The texture stays locked, and
// the returned pointer usable, until closeTexture; an empty result means the caller has to go
// through createTexture.
eng::Platform::OpenTexture SdlRenderer::openTexture(int width, int height, bool opaque) {
    // Only a software texture's memory is its picture, and only one of a single piece.
    if (!software_ || width <= 0 || height <= 0 || (maxW_ > 0 && width > maxW_) ||
        (maxH_ > 0 && height > maxH_) || slotsFull())
        return {};
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        if (texture) SDL_DestroyTexture(texture);
        return {};
    }
    const int id = keep({{texture, {0, 0, width, height}}}, width, height, opaque);
    // The slot is looked up after keep, which may have grown the vector and moved its elements.
    Slot& slot = slots_[size_t(id & (kMaxSlots - 1))];
    slot.openPixels = static_cast<uint8_t*>(pixels);
    // The caller writes RGBA and then runs this over the finished rows to turn them into the
    // texture's ARGB. Running it twice over a row would swap red and blue back.
    return {id, slot.openPixels, pitch, [](uint8_t* rows, int rowPitch, int rowWidth, int count) {
                for (int y = 0; y < count; ++y) swapRedBlue(rows + size_t(y) * size_t(rowPitch), rowWidth);
            }};
}

// Ends what openTexture began. An id that is stale or not open gives false and changes nothing; a
// picture reported as unfilled is destroyed, and its id is dead afterwards.
bool SdlRenderer::closeTexture(int id, bool filled) {
    const Slot* found = find(id);
    if (!found || !found->openPixels) return false;
    Slot& slot = slots_[size_t(id & (kMaxSlots - 1))];
    SDL_Texture* texture = slot.tiles.front().texture;
    // With the pointer cleared, resolve no longer skips this picture.
    slot.openPixels = nullptr;
    SDL_UnlockTexture(texture);
    if (!filled) {
        destroyTexture(id);
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return true;
}

SDL_Texture* SdlRenderer::makeWhole(int width, int height, const eng::Platform::TextureFill& fill,
                                    const uint8_t* ready) {
    // The software renderer gets a streaming texture because that kind can be locked and written
    // in place; other renderers get a static one in the byte order the pictures already have.
    SDL_Texture* texture = software_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                         SDL_TEXTUREACCESS_STREAMING, width, height)
                                     : SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                         SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        log_("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
             " texture: " + SDL_GetError());
        return nullptr;
    }
    void* pixels = nullptr;
    int pitch = 0;
    bool filled = false;
    // A software texture is locked in place: the picture is written and converted right there, a
    // window-sized one by bands on several threads.
    if (software_ && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        filled = fill(static_cast<uint8_t*>(pixels), pitch);
        constexpr int kBandRows = 64;
        // A 540 x 960 picture is 2073600 bytes, above the 1048576 threshold, so it is split into
        // 15 bands of 64 rows on up to four threads. The clamp also covers hardware_concurrency
        // returning 0, its answer when the count is unknown.
        const size_t bytes = size_t(pitch) * size_t(height);
        const unsigned threads =
            bytes >= kSpreadBytes ? std::clamp(std::thread::hardware_concurrency(), 1u, kSpreadThreads) : 1;
        if (filled)
            eng::forEachOn(threads, size_t((height + kBandRows - 1) / kBandRows), [&](size_t band) {
                // The last band may be short: 1000 rows make 16 bands, the last running from 960
                // to 1000. Bands share no rows, so the threads need no lock between them.
                const int first = int(band) * kBandRows, end = std::min(height, first + kBandRows);
                for (int y = first; y < end; ++y)
                    swapRedBlue(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch), width);
            });
        SDL_UnlockTexture(texture);
    } else if (ready) {
        // Packed pixels at hand are uploaded as they are, without calling fill or making a second
        // copy.
        filled = SDL_UpdateTexture(texture, nullptr, ready, width * 4) == 0;
    } else {
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        filled =
            fill(rgba.data(), width * 4) && SDL_UpdateTexture(texture, nullptr, rgba.data(), width * 4) == 0;
    }
    if (!filled) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// Either fills tiles with the whole picture, row by row, or returns false with tiles empty and
// nothing left allocated.
bool SdlRenderer::makeTiles(int width, int height, const eng::Platform::TextureFill& fill,
                            const uint8_t* ready, std::vector<Tile>& tiles) {
    // Holds the filled picture until the last piece is uploaded; ready points into it, so it has
    // to live as long as the loops below.
    std::vector<uint8_t> own;
    if (!ready) {
        own.resize(size_t(width) * size_t(height) * 4);
        if (!fill(own.data(), width * 4)) return false;
        ready = own.data();
    }
    // With a limit of 4096, a 5000 x 3000 picture becomes two pieces, 4096 and 904 wide. The
    // upload of a piece starts at its corner in the full picture and steps by the full picture's
    // row length.
    const int tileW = maxW_ > 0 ? maxW_ : width, tileH = maxH_ > 0 ? maxH_ : height;
    for (int y = 0; y < height; y += tileH) {
        for (int x = 0; x < width; x += tileW) {
            const SDL_Rect area{x, y, std::min(tileW, width - x), std::min(tileH, height - y)};
            SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                     SDL_TEXTUREACCESS_STATIC, area.w, area.h);
            if (!texture ||
                SDL_UpdateTexture(texture, nullptr, ready + (size_t(y) * size_t(width) + size_t(x)) * 4,
                                  width * 4) != 0) {
                log_("cannot create a " + std::to_string(area.w) + "x" + std::to_string(area.h) +
                     " piece of a " + std::to_string(width) + "x" + std::to_string(height) +
                     " texture: " + SDL_GetError());
                if (texture) SDL_DestroyTexture(texture);
                for (Tile& tile : tiles) SDL_DestroyTexture(tile.texture);
                tiles.clear();
                return false;
            }
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            tiles.push_back({texture, area});
        }
    }
    return true;
}

void SdlRenderer::split(const RawQuad& raw, const std::vector<Tile>& tiles, std::vector<RawQuad>& out) {
    // Screen pixels per picture pixel, which place the tiles' parts inside the quad.
    const double scaleX = double(raw.dst.w) / raw.src.w, scaleY = double(raw.dst.h) / raw.src.h;
    for (const Tile& tile : tiles) {
        SDL_Rect part{};
        if (!SDL_IntersectRect(&raw.src, &tile.area, &part)) continue;
        // The part's edges in the picture, measured from the quad's left edge (its right one when flipped).
        const int left = raw.flipX ? raw.src.x + raw.src.w - (part.x + part.w) : part.x - raw.src.x;
        // Edges are rounded, not sizes, so neighbours meet without a gap or overlap. A 3000-wide
        // picture drawn 1500 wide at x 10, cut at 2048, gives 10 to 1034 and 1034 to 1510.
        // Flipped, the first piece has left 952 and lands on 486 to 1510, the second on 10 to 486.
        const float x0 = std::round(float(raw.dst.x + left * scaleX)),
                    x1 = std::round(float(raw.dst.x + (left + part.w) * scaleX)),
                    y0 = std::round(float(raw.dst.y + (part.y - raw.src.y) * scaleY)),
                    y1 = std::round(float(raw.dst.y + (part.y + part.h - raw.src.y) * scaleY));
        if (x1 <= x0 || y1 <= y0) continue;
        RawQuad piece = raw;
        piece.texture = tile.texture;
        // The source is given relative to the tile's own texture, no longer to the whole picture.
        piece.src = {part.x - tile.area.x, part.y - tile.area.y, part.w, part.h};
        piece.dst = {x0, y0, x1 - x0, y1 - y0};
        out.push_back(piece);
    }
}

// An id that is stale or already destroyed is ignored, so destroying twice cannot free a slot that
// has since been given to another picture.
void SdlRenderer::destroyTexture(int texture) {
    if (!find(texture)) return;
    const int index = texture & (kMaxSlots - 1);
    Slot& slot = slots_[size_t(index)];
    for (Tile& tile : slot.tiles) {
        // A new texture may be given the same address.
        dropStretchedOf(tile.texture);
        SDL_DestroyTexture(tile.texture);
    }
    // Empty tiles mark the slot as free for find. The generation stays, so that keep can step it
    // on when the slot is used again.
    slot.tiles.clear();
    freeSlots_.push_back(index);
}

// Turns an id into its slot, or null when the id is negative, out of range, freed or of an earlier
// generation. The pointer holds until slots_ next grows.
const SdlRenderer::Slot* SdlRenderer::find(int texture) const {
    if (texture < 0) return nullptr;
    const size_t index = size_t(texture & (kMaxSlots - 1));
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (slot.tiles.empty() || slot.generation != (texture >> kSlotBits)) return nullptr;
    return &slot;
}

// The order matters: scaled quads become 1:1 copies first, which lets dropRepeated consider them
// too, and old copies are freed after submit, when no quad of this frame needs them.
void SdlRenderer::draw(const eng::DrawList& frame) {
    resolve(frame, quads_);
    ++frames_;
    if (software_) useStretched(quads_);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) dropRepeated(quads_, w, h);
    submit(renderer_, frame.clear, quads_);
    // A copy last drawn in frame 10 survives the end of frame 15 (15 - 10 is 5) and is freed at
    // the end of frame 16.
    for (auto it = stretched_.begin(); it != stretched_.end();) {
        if (frames_ - it->second.drawn < kStretchedFrames) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.texture);
        stretchedBytes_ -= it->second.bytes;
        it = stretched_.erase(it);
    }
}

// Removes copies that would paint pixels already on the screen. With a picture drawn whole at 0,0,
// a later copy of its rows 100 to 300 placed at y 100 changes nothing unless something drawn in
// between touches that area.
void SdlRenderer::dropRepeated(std::vector<RawQuad>& quads, int screenWidth, int screenHeight) {
    // Only copies of a tenth of the screen or more are worth the look back over the frame.
    const float least = 0.1f * float(screenWidth) * float(screenHeight);
    // Opaque here means that what lies beneath cannot matter and the picture's own pixels arrive
    // unchanged: no blending, mirroring, scaling, tint or fade.
    auto opaque = [](const RawQuad& q) {
        return q.texture && q.blend == SDL_BLENDMODE_NONE && !q.flipX && q.src.w == int(q.dst.w) &&
               q.src.h == int(q.dst.h) && q.color.r == 255 && q.color.g == 255 && q.color.b == 255 &&
               q.color.a == 255;
    };
    // Strict comparisons, so rectangles that merely share an edge do not meet.
    auto meets = [](const SDL_FRect& a, const SDL_FRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto within = [](const SDL_FRect& inner, const SDL_FRect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
               inner.y + inner.h <= outer.y + outer.h;
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const RawQuad& q = quads[i];
        bool repeat = false;
        if (opaque(q) && q.dst.w * q.dst.h >= least) {
            // Back over what is kept so far: the nearest copy that meets it decides.
            for (std::size_t j = kept; j-- > 0;) {
                // Equal differences between screen and picture position mean both copies put the
                // same picture pixel on the same screen pixel. If the nearest overlapping quad is
                // anything else, it may have changed the area and the copy stays.
                const RawQuad& p = quads[j];
                if (!meets(p.dst, q.dst)) continue;
                repeat = opaque(p) && p.texture == q.texture && within(q.dst, p.dst) &&
                         p.dst.x - float(p.src.x) == q.dst.x - float(q.src.x) &&
                         p.dst.y - float(p.src.y) == q.dst.y - float(q.src.y);
                break;
            }
        }
        // Compacts in place: kept never passes i, so no quad is overwritten before it has been
        // read, and the drawing order is preserved.
        if (!repeat) quads[kept++] = q;
    }
    quads.resize(kept);
}

size_t SdlRenderer::StretchHash::operator()(const StretchKey& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    for (int v : {k.x, k.y, k.w, k.h, k.toW, k.toH}) h = h * 1000003u ^ size_t(v);
    return h;
}

// Scaling happens once and later frames reuse the result as a plain copy. A quad that gets no copy
// is left as it was, and SDL scales it during submit.
void SdlRenderer::useStretched(std::vector<RawQuad>& quads) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // At 540 x 960 a screenful is 2073600 bytes, so the 4 MB minimum applies; at 1080 x 1920 it is
    // 8294400 bytes and sets the budget itself.
    const size_t budget = std::max(kStretchedLeast, size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4);
    for (RawQuad& q : quads) {
        const int toW = int(q.dst.w), toH = int(q.dst.h);
        // A mirrored copy goes another way through SDL, and is never asked of this renderer.
        if (!q.texture || q.flipX || (q.src.w == toW && q.src.h == toH)) continue;
        // The tint is not part of the key: copies hold untinted pixels, and submit applies the
        // quad's colour and alpha, so a fading picture keeps using one copy.
        const StretchKey key{q.texture, q.src.x, q.src.y, q.src.w, q.src.h, toW, toH};
        auto it = stretched_.find(key);
        if (it == stretched_.end()) {
            const size_t bytes = size_t(toW) * size_t(toH) * 4;
            // Over budget nothing is evicted here, since earlier quads of this frame may already
            // point at the kept copies; draw makes room after submitting.
            if (stretchedBytes_ + bytes > budget) continue;
            SDL_Texture* texture = stretch(q);
            if (!texture) continue;
            it = stretched_.emplace(key, Stretched{texture, 0, bytes}).first;
            stretchedBytes_ += bytes;
        }
        // Marks the copy as used in this frame, which also replaces the 0 a new entry starts with.
        it->second.drawn = frames_;
        q.texture = it->second.texture;
        q.src = {0, 0, toW, toH};
    }
}

// Returns a new texture holding the quad's source area scaled to its target size, owned by the
// caller, or null with nothing left behind.
SDL_Texture* SdlRenderer::stretch(const RawQuad& q) {
    const int toW = int(q.dst.w), toH = int(q.dst.h);
    int fromW = 0, fromH = 0;
    Uint32 format = 0;
    if (SDL_QueryTexture(q.texture, &format, nullptr, &fromW, &fromH) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, toW, toH);
    if (!texture) return nullptr;
    // A software texture's pixels are its surface's: locking one only points at them.
    void *from = nullptr, *to = nullptr;
    int fromPitch = 0, toPitch = 0;
    bool ok = false;
    if (SDL_LockTexture(q.texture, nullptr, &from, &fromPitch) == 0) {
        if (SDL_LockTexture(texture, nullptr, &to, &toPitch) == 0) {
            // Both surfaces borrow the locked memory, so they are freed before the textures are
            // unlocked, and freeing them leaves the pixels alone.
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(from, fromW, fromH, 32, fromPitch,
                                                                     SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* target =
                SDL_CreateRGBSurfaceWithFormatFrom(to, toW, toH, 32, toPitch, SDL_PIXELFORMAT_ARGB8888);
            // What SDL does for the scaled copy itself (its software renderer's linear scaling): the
            // 1:1 copy of the result, with the quad's tint, alpha and blending, draws the same pixels.
            ok = source && target && SDL_SoftStretchLinear(source, &q.src, target, nullptr) == 0;
            SDL_FreeSurface(source);
            SDL_FreeSurface(target);
            SDL_UnlockTexture(texture);
        }
        SDL_UnlockTexture(q.texture);
    }
    if (!ok) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// Called before a source texture is destroyed; otherwise a new texture at the same address could
// find the old one's scaled pixels.
void SdlRenderer::dropStretchedOf(SDL_Texture* texture) {
    for (auto it = stretched_.begin(); it != stretched_.end();) {
        if (it->first.texture != texture) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.texture);
        stretchedBytes_ -= it->second.bytes;
        it = stretched_.erase(it);
    }
}

// Renders a frame's labels ahead of drawing it, in slices of about the given seconds. False means
// call again, true that the whole list has been gone through.
bool SdlRenderer::prepare(const eng::DrawList& frame, double seconds) {
    if (text_.openNow()) return false;  // a step of its own: the fonts are read and parsed
    const Uint64 start = SDL_GetPerformanceCounter();
    const double now = clock_();
    bool rendered = false;  // one label at least, however long it takes
    for (const eng::DrawItem& item : frame.items) {
        if (!item.isText || toByte(item.text.color.a) == 0) continue;
        const int before = text_.renders();
        // Time is checked only after a label has been rendered in this call, so even a budget of 0
        // makes progress: three missing labels take three calls, and those already cached pass
        // quickly on the next one.
        if (rendered &&
            double(SDL_GetPerformanceCounter() - start) >= seconds * double(SDL_GetPerformanceFrequency()))
            return false;
        text_.get(item.text, now);
        rendered = rendered || text_.renders() != before;
    }
    return true;
}

// Turns draw items into quads in the same order, leaving out what would not show: no alpha, no
// size, no texture. Old labels are swept before any is fetched, so the textures put in the quads
// are looked up after the sweep.
void SdlRenderer::resolve(const eng::DrawList& frame, std::vector<RawQuad>& out) {
    out.clear();
    const double now = clock_();
    text_.sweep(now);
    for (const eng::DrawItem& item : frame.items) {
        RawQuad raw;
        if (item.isText) {
            const eng::DrawText& text = item.text;
            // Only the alpha is taken from the label's colour here; red, green and blue stay at
            // the quad's defaults.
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
            // (one still being written is not drawn: its pixels are not all there)
            if (!slot || slot->openPixels || !wholePixels(quad, raw.dst)) continue;
            raw.color = toSdl(quad.color);
            if (raw.color.a == 0) continue;
            // Copying an opaque picture need not blend.
            if (slot->opaque && raw.color.a == 255) raw.blend = SDL_BLENDMODE_NONE;
            // A source without a positive width and height stands for the whole picture.
            if (quad.srcW > 0 && quad.srcH > 0) {
                raw.src = {int(std::lround(quad.srcX)), int(std::lround(quad.srcY)),
                           int(std::lround(quad.srcW)), int(std::lround(quad.srcH))};
            } else {
                raw.src = {0, 0, slot->width, slot->height};
            }
            raw.flipX = quad.flipX;
            // The pieces are pushed by split, each with its own texture, so the quad itself is
            // not.
            if (slot->tiles.size() > 1) {
                split(raw, slot->tiles, out);
                continue;
            }
            raw.texture = slot->tiles[0].texture;
        }
        out.push_back(raw);
    }
}

// Paints the quads in list order, later ones over earlier ones. It leaves presenting to its
// caller.
void SdlRenderer::submit(SDL_Renderer* renderer, const eng::Color& clear, const std::vector<RawQuad>& quads) {
    if (!covered(renderer, quads)) {
        const SDL_Color c = toSdl(clear);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer);
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (const RawQuad& q : quads) {
        // A quad without a texture is a plain fill, blended by the draw mode set above the loop.
        if (!q.texture) {
            SDL_SetRenderDrawColor(renderer, q.color.r, q.color.g, q.color.b, q.color.a);
            SDL_RenderFillRectF(renderer, &q.dst);
            continue;
        }
        // Tint, alpha and blending are state of the texture and outlast the copy, so they are set
        // for every copy; otherwise a picture drawn faded once would stay faded at its next use.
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
