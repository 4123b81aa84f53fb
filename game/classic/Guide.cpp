/*
 * Each frame update() asks wanted() whether the guidance may show and aim() what to point at, then
 * places and fades the hand by the time passed since the aim was taken. aim() searches the board
 * only when the board or the waiting pieces have changed; otherwise it keeps the chosen slot and
 * target and just rereads the piece's position. The guidance is not ended here: wanted() reads
 * Vars::guideDone, which Moments::dropped() sets.
 */
#include "game/classic/Guide.h"

#include <cmath>
#include <string>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"
#include "game/board/BLOCK.h"
#include "game/board/Rules.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/Vars.h"
#include "game/services/DesktopGamesClient.h"

namespace {
// The fingertip lies this far above the hand's centre.
constexpr float kFingertip = 27;
// Seconds into one kLoop pass: fade in until 0.3, travel until 1.3, rest until 1.8, fade out until
// 2.1. They must stay in rising order and within kLoop, whose last 0.3 s keep the hand invisible
// before the next pass.
constexpr double kAppear = 0.3, kArrive = 1.3, kRest = 1.8, kGone = 2.1;

// Eases a fraction from 0 to 1, slow at both ends: 0.25 gives about 0.156, 0.5 gives 0.5. Input is
// not clamped, so the caller keeps it in that range.
float smooth(double t) {
    return float(t * t * (3 - 2 * t));
}
}  // namespace

void Guide::start() {
    show(false);
}

bool Guide::wanted() const {
    if (Vars::guideDone != 0 || (onlyLevel > 0 && Vars::level != onlyLevel)) return false;
    const ClassicManager* cm = game.get();
    if (!cm || cm->isPause || cm->gameEnd || (cm->gameOverPanel && cm->gameOverPanel->activeSelf()))
        return false;
    if (blocker && blocker->activeSelf()) return false;
    const eng::Object* card = settingsCard.get();
    return !(card && card->activeInHierarchy());
}

bool Guide::aim() {
    ClassicManager* cm = game.get();
    if (!cm) return false;
    const auto pieces = cm->pieces();
    // The aim holds while the board and the waiting pieces do; only the piece's place is followed (it
    // slides in after a deal).
    std::array<int, 3> waiting{};
    for (size_t i = 0; i < 3; ++i)
        if (const BLOCK* p = pieces[i]; p && !p->used && p->object().activeSelf()) waiting[i] = p->type;
    // A failed search is remembered too, as slot_ -1, so a board where nothing fits is not
    // searched again every frame.
    if (aimed_ && cm->grid.nums == board_ && waiting == waiting_) {
        if (slot_ < 0) return false;
        from_ = pieces[size_t(slot_)]->object().position;
        return true;
    }
    aimed_ = true;
    board_ = cm->grid.nums;
    waiting_ = waiting;
    for (int slot = 0; slot < 3; ++slot) {
        const BLOCK* piece = pieces[size_t(slot)];
        if (!piece || piece->used || !piece->object().activeSelf()) continue;
        // The anchor whose cells' middle lies nearest the board's middle.
        float best = 1e9f;
        int bx = -1, by = -1;
        eng::Vec3 centre;
        for (int x = 0; x < G::rows; ++x)
            for (int y = 0; y < G::cols; ++y) {
                if (!Rules::fitsAt(cm->grid.nums, piece->getNum(), x, y)) continue;
                float sx = 0, sy = 0;
                const auto cells = Rules::placedCells(piece->getNum(), x, y);
                for (const Index& c : cells) {
                    sx += BoardGeometry::cellX(c.row);
                    sy += BoardGeometry::cellY(c.col);
                }
                const eng::Vec3 mid{sx / float(cells.size()), sy / float(cells.size()), 0};
                const float d = std::hypot(mid.x, mid.y - BoardGeometry::centreY);
                // Strictly nearer, so among equally near anchors the first in x, then y, order
                // wins.
                if (d < best) best = d, bx = x, by = y, centre = mid;
            }
        if (bx < 0) continue;
        from_ = piece->object().position;
        to_ = centre;
        slot_ = slot;
        // A new aim starts the drag from its first phase.
        since_ = runtime().time();
        if (eng::Object* parent = marks.get(); parent && mark) {
            for (auto& child : parent->children()) child->destroy();
            for (const Index& c : Rules::placedCells(piece->getNum(), bx, by)) {
                eng::Object& m = runtime().instantiate(mark, *parent);
                m.position = {BoardGeometry::cellX(c.row), BoardGeometry::cellY(c.col), 0};
                if (auto* s = m.get<eng::Sprite>()) s->spriteName = "block_" + std::to_string(piece->imgNum);
            }
        }
        return true;
    }
    slot_ = -1;
    return false;
}

void Guide::update() {
    const bool on = wanted() && aim();
    // This switches all three parts on again each frame, so the checks below that hide some of
    // them must come after it.
    show(on);
    if (!on) return;
    // Out of the way while the player holds a piece.
    const bool holding = game && game->selected;
    if (eng::Object* m = marks.get()) m->setActive(!holding);
    // A games-service pop-up slides into the band the text shares; the text gives way meanwhile.
    if (eng::Object* c = caption.get()) {
        const eng::Object* popup = runtime().find(DesktopGamesClient::kPopupName);
        c->setActive(!(popup && popup->activeInHierarchy()));
    }
    eng::Object* h = hand.get();
    if (!h) return;
    h->setActive(!holding);
    // At t = 0.8 the travel is (0.8 - 0.3) / 1.0 = 0.5 done, so the hand is halfway; at t = 1.95
    // its alpha is 0.15 / 0.3 = 0.5.
    const double t = std::fmod(runtime().time() - since_, kLoop);
    const float k = t < kAppear ? 0 : t < kArrive ? smooth((t - kAppear) / (kArrive - kAppear)) : 1;
    const eng::Vec3 at = from_ + (to_ - from_) * k;
    h->position = {at.x, at.y - kFingertip, 0};
    if (auto* s = h->get<eng::Sprite>())
        s->alpha = t < kAppear ? float(t / kAppear)
                   : t < kRest ? 1
                   : t < kGone ? float((kGone - t) / (kGone - kRest))
                               : 0;
    // The marks pulse between alpha 0.15 and 0.45.
    if (eng::Object* m = marks.get())
        for (auto& child : m->children())
            if (auto* s = child->get<eng::Sprite>()) s->alpha = 0.3f + 0.15f * float(std::sin(t * 5));
}

void Guide::show(bool on) {
    showing_ = on;
    for (const eng::Ref<eng::Object>& part : {hand, caption, marks})
        if (eng::Object* o = part.get()) o->setActive(on);
}
