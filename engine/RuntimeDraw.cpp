/*
 * Turns the object tree into a flat list of quads and texts in screen pixels, in two passes. The
 * first walks the roots and then the survivors, carrying position, scale and alpha from parent to
 * child, and collects the widgets that can be seen. After a sort by depth, the second pass picks a
 * picture for each sprite and chooses how to draw it; whole and cropped pictures go through a
 * helper that splits mirrored ones in two. Sizes stay in canvas units until the second pass, which
 * also turns the y axis over.
 */
#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"

// The frame as the backend draws it: every visible widget by depth, then tree order.
namespace eng {

namespace {

// A quad of sprite `a` in the picture's own columns; a mirrored picture's texture holds only its
// left half, so the part right of the middle is read from there, mirrored.
void put(const AtlasSprite& a, DrawItem d, std::vector<DrawItem>& out) {
    const DrawQuad q = d.quad;
    // An empty source width would divide by zero in k below.
    if (!a.mirrored || q.srcW <= 0) {
        out.push_back(std::move(d));
        return;
    }
    // For a picture 101 pixels wide drawn whole at 202, half is 51 and k is 2. The left part takes
    // 51 columns and is 102 wide; the right part reads 50 columns from 0, flipped, and starts 102
    // further right. The odd middle column belongs to the left part alone.
    const float full = float(a.pixelWidth), half = float((a.pixelWidth + 1) / 2);
    const float s0 = q.srcX, s1 = q.srcX + q.srcW, k = q.dstW / q.srcW;
    if (s0 < half) {
        d.quad.srcW = std::min(s1, half) - s0;
        d.quad.dstW = d.quad.srcW * k;
        out.push_back(d);
    }
    if (s1 > half) {
        const float from = std::max(s0, half);
        // The mirror image of column x lies at full - x, so columns 60 to 80 of 100 are read from
        // 20 to 40.
        d.quad.srcX = full - s1;
        d.quad.srcW = s1 - from;
        d.quad.dstX = q.dstX + (from - s0) * k;
        d.quad.dstW = d.quad.srcW * k;
        d.quad.flipX = true;
        out.push_back(std::move(d));
    }
}

}  // namespace

DrawList Runtime::buildDrawList() const {
    // One widget with its transform already accumulated from its parents. The widget is borrowed
    // from the tree, so an item is good only while this call runs.
    struct Item {
        int depth;
        int order;
        const Widget* widget;
        Vec3 pos, scale;
        float alpha;
    };
    std::vector<Item> items;
    int order = 0;
    // The visible canvas, for skipping what lies wholly outside it.
    const float halfW = float(screenWidth()) / pixelsPerUnit() / 2, halfH = kCanvasTop;
    // The pivot is a fraction of the scaled size, measured from the lower left corner. A box that
    // just touches the edge of the canvas still counts as visible.
    auto offScreen = [&](const Widget& w, Vec3 pos, Vec3 scale) {
        const float ww = w.width * std::abs(scale.x), hh = w.height * std::abs(scale.y);
        const float x0 = pos.x - w.pivot.x * ww, y0 = pos.y - w.pivot.y * hh;
        return x0 > halfW || x0 + ww < -halfW || y0 > halfH || y0 + hh < -halfH;
    };
    std::function<void(const Object&, Vec3, Vec3, float)> walk = [&](const Object& o, Vec3 ppos, Vec3 pscale,
                                                                     float palpha) {
        if (!o.activeSelf()) return;
        Vec3 pos{ppos.x + pscale.x * o.position.x, ppos.y + pscale.y * o.position.y, 0};
        Vec3 scale{pscale.x * o.scale.x, pscale.y * o.scale.y, 1};
        float alpha = palpha;
        for (auto& c : o.components()) {
            auto* w = dynamic_cast<const Widget*>(c.get());
            if (!w || !w->enabled) continue;
            // Labels are measured by the backend, so only sprites are known to be off screen.
            const bool off = culling_ && dynamic_cast<const Sprite*>(w) && offScreen(*w, pos, scale);
            // With boundsChildren set the whole subtree is dropped too. Without it only this
            // widget is left out, and the children are tested on their own.
            if (off && w->boundsChildren) return;
            alpha *= w->alpha;
            if (alpha > 0.002f && !off) items.push_back({w->depth, order++, w, pos, scale, alpha});
            // Only the first enabled widget of an object is drawn and adds its alpha; further ones
            // are ignored.
            break;
        }
        for (auto& ch : o.children()) walk(*ch, pos, scale, alpha);
    };
    for (auto& r : roots_) walk(*r, {0, 0, 0}, {1, 1, 1}, 1);
    for (auto& r : survivors_) walk(*r, {0, 0, 0}, {1, 1, 1}, 1);
    // At equal depth the object visited later is drawn on top, so children cover their parents and
    // survivors cover the live screen.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });

    DrawList list;
    list.clear = clearColor_;
    // Mirrored and sliced sprites give more than one quad, so the count of widgets is only a
    // starting guess.
    list.items.reserve(items.size() + 16);
    const float s = pixelsPerUnit();
    const float W = float(screenWidth()), H = float(screenHeight());
    for (const Item& it : items) {
        float w = it.widget->width * std::abs(it.scale.x);
        float h = it.widget->height * std::abs(it.scale.y);
        float x0 = it.pos.x - it.widget->pivot.x * w;
        float y0 = it.pos.y - it.widget->pivot.y * h;
        Color color = it.widget->color;
        color.a *= it.alpha;
        if (auto* sp = dynamic_cast<const Sprite*>(it.widget)) {
            if (w <= 0 || h <= 0 || sp->spriteName.empty()) continue;
            // Canvas y grows upward from the middle, while the list counts down from the top, so
            // the top edge comes from y0 + h. With H 400, s 0.5, y0 100 and h 40 it is 200 - 70 =
            // 130.
            float left = W / 2 + x0 * s, top = H / 2 - (y0 + h) * s;
            float dw = w * s, dh = h * s;
            const float* crop = sp->crop;
            const bool cropped = sp->cropped();
            const float partW = crop[2] - crop[0], partH = crop[3] - crop[1];
            // An empty or reversed part would divide by zero or turn the size negative in the pick
            // below.
            if (cropped && (partW <= 0 || partH <= 0)) continue;
            // The picture is chosen by the size its whole would have: a part from 0.25 to 0.75
            // drawn 100 pixels wide asks for one 200 wide.
            const AtlasSprite* a = cropped ? atlas_.pick(sp->spriteName, dw / partW, dh / partH)
                                           : atlas_.pick(sp->spriteName, dw, dh);
            if (!a) {
                // The insert succeeds only the first time, so a missing name is not logged again
                // on each frame.
                if (missingSprites_.insert(sp->spriteName).second)
                    eng::log("no sprite named " + sp->spriteName);
                continue;
            }
            DrawItem d;
            if (cropped && !a->flat) {
                // Whole source pixels; drawn 1:1 when the whole picture was drawn for its size.
                const float pw = float(a->pixelWidth), ph = float(a->pixelHeight);
                // The crop runs left, bottom, right, top as fractions from the lower left, hence
                // the 1 - for rows. Both edges are rounded before subtracting, so neighbouring
                // parts share an edge: at 101 pixels, 0 to 0.5 gives columns 0 to 51 and 0.5 to 1
                // starts at 51.
                const float sx = std::round(crop[0] * pw), sy = std::round((1 - crop[3]) * ph);
                const float sw = std::round(crop[2] * pw) - sx, sh = std::round((1 - crop[1]) * ph) - sy;
                if (sw <= 0 || sh <= 0) continue;
                if (Atlas::fits(*a, dw / partW, dh / partH))
                    d.quad = {a->texture, sx, sy, sw, sh, std::round(left), std::round(top), sw, sh, color};
                else
                    d.quad = {a->texture, sx, sy, sw, sh, left, top, dw, dh, color};
                put(*a, std::move(d), list.items);
                continue;
            }
            // A flat sprite is a plain fill that reads no texture, so a cropped one comes here as
            // well and simply fills its rectangle.
            if (a->flat) {
                d.quad.fill = true;
                d.quad.dstX = left, d.quad.dstY = top, d.quad.dstW = dw, d.quad.dstH = dh;
                d.quad.color = a->flatColor * color;
                list.items.push_back(std::move(d));
                continue;
            }
            if (Atlas::fits(*a, dw, dh)) {
                // Drawn for this size: copied 1:1 on whole pixels.
                const float pw = float(a->pixelWidth), ph = float(a->pixelHeight);
                d.quad = {a->texture, 0, 0, pw, ph, std::round(left), std::round(top), pw, ph, color};
                put(*a, std::move(d), list.items);
                continue;
            }
            if (!a->sliced()) {
                d.quad = {a->texture, 0,  0,    float(a->pixelWidth), float(a->pixelHeight), left, top,
                          dw,         dh, color};
                put(*a, std::move(d), list.items);
                continue;
            }
            // Nine slices: corners keep their size, edges and centre stretch.
            float kx = a->width > 0 ? a->pixelWidth / a->width : 1,
                  ky = a->height > 0 ? a->pixelHeight / a->height : 1;
            // Borders are ordered left, bottom, right, top. These are their sizes in source
            // pixels; the next four are the sizes on screen.
            float sl = a->border[0] * kx, sb = a->border[1] * ky, sr = a->border[2] * kx,
                  st = a->border[3] * ky;
            float dl = a->border[0] * s * std::abs(it.scale.x), db = a->border[1] * s * std::abs(it.scale.y);
            float dr = a->border[2] * s * std::abs(it.scale.x), dt = a->border[3] * s * std::abs(it.scale.y);
            // Borders wider than the target shrink together: two of 30 in a width of 40 are scaled
            // by 2/3 to 20 each, which leaves no centre.
            float fx = (dl + dr) > dw ? dw / (dl + dr) : 1, fy = (db + dt) > dh ? dh / (db + dt) : 1;
            dl *= fx, dr *= fx, db *= fy, dt *= fy;
            float sx[4] = {0, sl, a->pixelWidth - sr, float(a->pixelWidth)};
            float sy[4] = {0, st, a->pixelHeight - sb, float(a->pixelHeight)};
            // Slice edges on whole pixels, so neighbouring slices meet without a seam.
            float dx[4] = {std::round(left), std::round(left + dl), std::round(left + dw - dr),
                           std::round(left + dw)};
            float dy[4] = {std::round(top), std::round(top + dt), std::round(top + dh - db),
                           std::round(top + dh)};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    // A zero border, or a centre squeezed to nothing, gives an empty slice.
                    if (sx[c + 1] - sx[c] <= 0 || sy[r + 1] - sy[r] <= 0) continue;
                    if (dx[c + 1] - dx[c] <= 0 || dy[r + 1] - dy[r] <= 0) continue;
                    DrawItem d;
                    d.quad = {a->texture,        sx[c], sy[r], sx[c + 1] - sx[c],
                              sy[r + 1] - sy[r], dx[c], dy[r], dx[c + 1] - dx[c],
                              dy[r + 1] - dy[r], color};
                    list.items.push_back(std::move(d));
                }
        } else if (auto* lb = dynamic_cast<const Label*>(it.widget)) {
            if (lb->text.empty()) continue;
            DrawItem d;
            d.isText = true;
            d.text.text = lb->text;
            d.text.font = lb->font;
            d.text.sizePx = lb->fontSize * std::abs(it.scale.y) * s;
            if (d.text.sizePx < 1) continue;
            // Text is placed by its pivot point rather than a corner, because its size is not
            // known here. The vertical pivot is turned over along with the y axis.
            d.text.x = W / 2 + it.pos.x * s;
            d.text.y = H / 2 - it.pos.y * s;
            d.text.pivotX = lb->pivot.x;
            d.text.pivotY = 1 - lb->pivot.y;
            d.text.color = color;
            d.text.outlinePx = lb->outline * std::abs(it.scale.y) * s;
            d.text.outlineColor = lb->outlineColor;
            // The outline has its own colour, so it must be faded separately or it would stay
            // behind when the label fades out.
            d.text.outlineColor.a *= it.alpha;
            list.items.push_back(std::move(d));
        }
    }
    return list;
}

}  // namespace eng
