#include "game/layouts/GameScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "game/board/BLOCK.h"
#include "game/board/CUBE.h"
#include "game/board/Geometry.h"
#include "game/board/PreviewBlock.h"
#include "game/classic/ClassicManager.h"
#include "game/classic/ClearEffect.h"
#include "game/classic/Guide.h"
#include "game/classic/Moments.h"
#include "game/ground/Vars.h"
#include "game/layouts/Clips.h"
#include "game/layouts/Depths.h"
#include "game/layouts/Layouts.h"
#include "game/layouts/Relayout.h"
#include "game/menu/Settings.h"
#include "game/rules/Board.h"
#include "game/services/BannerView.h"
#include "game/services/ServiceUi.h"
#include "game/ui/CountUp.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

// Height of the top bar's centre line in the interface's own units on a 9:16 screen.
constexpr float kHeaderY = 505;
// Home x of the three piece slots.
constexpr float kSlotX[3] = {-230, 0, 230};
// The frame reaches this far past the cells on every side.
constexpr float kFrameMargin = 16;

// Half the top bar's height above its centre line (the score's top).
constexpr float kHeaderTop = 72;
// Half the end panel's card.
constexpr float kCardHalf = 370;

// Canvas height of an ad at the top of a phone's screen.
float adHeight(const eng::Runtime& rt, AdSize size) {
    return adSizeDp(size).height * ui::unitsPerDp(rt);
}

// On a taller screen the interface is scaled down around the centre; the top bar moves up by half of
// the room that frees, so it neither crowds the board nor sticks to the top edge. On a phone the top
// banner holds the top of the screen, so the bar stays below it.
float headerY(const eng::Runtime& rt, float scale) {
    float y = kHeaderY + (eng::kCanvasTop / scale - eng::kCanvasTop) / 2;
    if (rt.isAndroid())
        y = std::min(y, (eng::kCanvasTop - adHeight(rt, AdSize::Banner)) / scale - kHeaderTop);
    return y;
}

// The end panel opens with the medium rectangle above it on a phone: the card sits below that.
float cardY(const eng::Runtime& rt, float scale) {
    float y = 10;
    if (rt.isAndroid())
        y = std::min(y, (eng::kCanvasTop - adHeight(rt, AdSize::MediumRectangle)) / scale - 10 - kCardHalf);
    return y;
}

// The look-at-the-board hint sits between the top bar and the board, where it hides nothing.
float hintY(float barY) {
    return barY - 150;
}

// The lowest point, in `ui`'s units, that a label or a picture under `o` reaches, hidden ones too unless
// `hiddenToo` is false (the new-best badge shows just as an achievement pops up).
float lowestFigure(const eng::Object& ui, const eng::Object& o, float lowest, bool hiddenToo = true) {
    if (!hiddenToo && !o.activeSelf()) return lowest;
    const float scale = ui.worldScale().y;
    const float y = (o.worldPosition().y - ui.worldPosition().y) / scale;
    const float s = o.worldScale().y / scale;
    if (const auto* l = o.get<eng::Label>(); l && !l->text.empty())
        lowest = std::min(lowest, y - 0.6f * l->fontSize * s);  // the text box's half height
    else if (const auto* p = o.get<eng::Sprite>(); p && !p->spriteName.empty())
        lowest = std::min(lowest, y - p->height * (1 - p->pivot.y) * s);
    for (const auto& child : o.children()) lowest = lowestFigure(ui, *child, lowest, hiddenToo);
    return lowest;
}

// The objects of the screen that stand elsewhere sideways: each one's place and scale upright, as the
// layout leaves it, and sideways.
class ShapePlaces : public eng::Component {
public:
    struct Place {
        eng::Ref<eng::Object> object;
        eng::Vec3 tall, tallScale, wide, wideScale;
    };
    std::vector<Place> places;

    // The layout is done: each object stands as it does upright.
    void keepTall() {
        for (Place& p : places)
            if (const eng::Object* o = p.object.get()) p.tall = o->position, p.tallScale = o->scale;
    }
    void apply(bool wide) const {
        for (const Place& p : places)
            if (eng::Object* o = p.object.get()) {
                o->position = wide ? p.wide : p.tall;
                o->scale = wide ? p.wideScale : p.tallScale;
            }
    }
};

// Sideways, the pause button sits at the top of the left column, the figures under it, the board's
// look-back hint and the pop-ups' band at its foot.
constexpr eng::Vec3 kWidePause{-70, 290, 0};
constexpr float kWideHintY = WideGeometry::middleY - 250;
constexpr eng::Vec3 kWideToast{-WideGeometry::sideX, WideGeometry::middleY - 320, 0};
constexpr eng::Vec2 kWideToastSize{256, 80};
// The height of the guidance's four rows of text sideways.
constexpr float kWideCaptionHeight = 154;
// What a short screen leaves free above and below the end panel's card sideways.
constexpr float kCardMargin = 12;

// The height of the screen in the interface's units.
float interfaceHeight(const eng::Runtime& rt) {
    return visibleCanvas(rt).y / interfaceScale();
}

void placeGuideCaption(eng::Runtime& rt, eng::Object& ui, bool wide);

// Sideways: the top bar becomes the left column, the end panel's card stands in the middle of the
// screen, and the look-back hint sits in the left column, where it hides none of the board.
void arrangeSideways(eng::Runtime& rt, eng::Object& ui) {
    if (eng::Object* header = ui.child("header"))
        header->position = {-WideGeometry::sideX, WideGeometry::middleY, 0};
    if (const auto* places = ui.get<ShapePlaces>()) places->apply(true);
    placeGuideCaption(rt, ui, true);
    toastSpot(ui, kWideToast, kWideToastSize);
    eng::Object* panel = ui.child("gameOverPanel");
    if (!panel) return;
    if (eng::Object* view = panel->child("gameView"))
        if (eng::Object* card = view->child("card")) {
            card->position = {0, WideGeometry::middleY, 0};
            // The card's contents keep their size; only its back is cut to the screen's height.
            if (eng::Object* back = card->child("cardBack"))
                if (const auto* picture = back->get<eng::Sprite>()) {
                    const float fit = std::min(1.0f, (interfaceHeight(rt) - kCardMargin) / picture->height);
                    back->scale = {1, fit, 1};
                }
        }
    if (eng::Object* back = panel->child("closeGameView")) {
        if (eng::Object* icon = back->child("icon"))
            icon->position = {-WideGeometry::sideX - 120, kWideHintY, 0};
        if (eng::Object* hint = back->child("hint"))
            hint->position = {-WideGeometry::sideX + 24, kWideHintY, 0};
    }
}

// What depends on the screen's shape, placed again after a resize.
void placeGameScreen(eng::Runtime& rt, eng::Object& ui) {
    if (Vars::landscape(Vars::screenWid)) {
        arrangeSideways(rt, ui);
        return;
    }
    if (const auto* places = ui.get<ShapePlaces>()) places->apply(false);
    placeGuideCaption(rt, ui, false);
    const float scale = interfaceScale();
    const float barY = headerY(rt, scale);
    if (eng::Object* header = ui.child("header")) header->position = {0, barY, 0};
    eng::Object* panel = ui.child("gameOverPanel");
    if (!panel) return;
    if (eng::Object* view = panel->child("gameView"))
        if (eng::Object* card = view->child("card")) {
            card->position = {0, cardY(rt, scale), 0};
            if (eng::Object* back = card->child("cardBack")) back->scale = {1, 1, 1};
        }
    if (eng::Object* back = panel->child("closeGameView")) {
        if (eng::Object* icon = back->child("icon")) icon->position = {-128, hintY(barY), 0};
        if (eng::Object* hint = back->child("hint")) hint->position = {24, hintY(barY), 0};
    }
    placeToastSpot(ui);
}

eng::Template flashTemplate() {
    return {"clearFlash", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("glow");
                s.width = s.height = 112;
                s.depth = depth::burst;
                auto& anim = o.add<eng::Animation>();
                anim.addClip(clip("clearFlash"));
                anim.play("clearFlash");
                o.add<ClearEffect>();
            }};
}

eng::Template cubeTemplate() {
    return {"cube", [](eng::Object& o) {
                auto& view = o.add<CUBE>();
                auto& area = o.add<eng::TriggerArea>();
                area.size = {G::r, G::r};
                eng::Sprite& inner = sprite(o, "inner", "block_1", {}, depth::cell, {80, 80});
                auto& anim = inner.object().add<eng::Animation>();
                for (const char* name : {"CUBE_IN", "CUBE_OUT", "CUBE_END"}) anim.addClip(clip(name));
                eng::Sprite& lock = sprite(o, "lockImg", "chain_01", {}, depth::chain, {80, 80});
                lock.object().setActive(false);
                eng::Sprite& mark = sprite(o, "preCheck", "line_mark", {}, depth::mark, {84, 84});
                mark.object().setActive(false);
                view.inner = eng::refOf(inner);
                view.lockImg = eng::refOf(lock);
                view.preCheck = eng::refOf(mark);
                view.clearEffect = flashTemplate();
            }};
}

eng::Template backgroundCellTemplate() {
    return {"bgImg", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("cell_bg");
                s.width = s.height = 80;
                s.depth = depth::cellBack;
                sprite(o, "back", "cell_back", {}, depth::cellBack + 1, {80, 80});
            }};
}

eng::Template pieceCellTemplate() {
    return {"cell", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("block_1");
                s.width = s.height = 80;
                s.depth = depth::piece;
            }};
}

eng::Template ghostCellTemplate() {
    return {"ghostCell", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("block_1");
                s.width = s.height = 80;
                sprite(o, "back", "cell_back", {}, 0, {80, 80});
                // Drawn over the held piece, so where it covers the ghost the ghost still shows.
                sprite(o, "outline", "ghost_outline", {}, depth::piece + 1, {80, 80}).alpha = 0.85f;
            }};
}

eng::Template popTemplate() {
    return {"scorePop", [](eng::Object& o) {
                auto& l = o.add<eng::Label>();
                l.font = eng::Font::Bold;
                l.fontSize = 60;
                l.color = colour::text;
                l.outline = 3;
                l.outlineColor = art::palette::ink;
                l.depth = depth::effect + 3;
                l.alpha = 0;
                o.add<eng::Animation>().addClip(clip("scorePop"));
                o.add<ClearEffect>();
            }};
}

eng::Template sparkTemplate() {
    return {"spark", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("block_1");
                s.width = s.height = 22;
                s.depth = depth::burst + 1;
                o.add<eng::Animation>().addClip(clip("spark"));
                o.add<ClearEffect>();
            }};
}

eng::Template confettoTemplate() {
    return {"confetto", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("white");
                s.width = 12;
                s.height = 20;
                o.add<eng::Animation>().addClip(clip("confetto"));
            }};
}

eng::Template guideMarkTemplate() {
    return {"guideMark", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("block_1");
                s.width = s.height = 80;
                s.depth = depth::mark;
                s.alpha = 0.3f;
                o.scale = {PreviewBlock::kCellScale, PreviewBlock::kCellScale, 1};
            }};
}

// The first-play guidance: the hand, the marks of where the piece goes, and what to do in two rows
// just above the board (four beside it sideways).
void buildGuide(eng::Object& ui, ClassicManager& cm) {
    eng::Object& o = node(ui, Guide::kObjectName);
    auto& guide = o.add<Guide>();
    guide.game = eng::refOf(cm);
    guide.marks = node(o, "marks").ref();
    guide.mark = guideMarkTemplate();
    guide.hand = sprite(o, "hand", "ic_hand", {}, depth::label + 10, {72, 72}).object().ref();
    eng::Object& caption = node(o, "caption");
    const float top = BoardGeometry::centreY + BoardGeometry::height / 2 + kFrameMargin;
    label(caption, "line1", "Drag a piece onto the board.", {0, top + 62, 0}, 30, eng::Font::Bold,
          colour::text, depth::label);
    label(caption, "line2", "Fill a row or a column to clear it.", {0, top + 26, 0}, 26, eng::Font::SemiBold,
          colour::muted, depth::label);
    guide.caption = caption.ref();
    // Sideways there is no room above the board and the column beside it is narrower than the rows:
    // the same words at the same sizes in four shorter rows, placed in that column under the figures.
    eng::Object& wide = node(o, "captionWide");
    const float y = kWideCaptionHeight / 2;
    label(wide, "line1", "Drag a piece onto", {0, y - 19, 0}, 30, eng::Font::Bold, colour::text,
          depth::label);
    label(wide, "line1b", "the board.", {0, y - 57, 0}, 30, eng::Font::Bold, colour::text, depth::label);
    label(wide, "line2", "Fill a row or a column", {0, y - 102, 0}, 26, eng::Font::SemiBold, colour::muted,
          depth::label);
    label(wide, "line2b", "to clear it.", {0, y - 136, 0}, 26, eng::Font::SemiBold, colour::muted,
          depth::label);
    wide.setActive(false);
}

// The guidance's text for the screen's shape: sideways its four rows stand in the middle of the column
// left of the board, halfway between the lowest figure there and the foot of the screen (the top bar's
// hidden new-best badge aside: it takes a placement to show, and the first placement ends the guidance).
void placeGuideCaption(eng::Runtime& rt, eng::Object& ui, bool wide) {
    eng::Object* o = ui.child(Guide::kObjectName);
    Guide* guide = o ? o->get<Guide>() : nullptr;
    eng::Object* tall = o ? o->child("caption") : nullptr;
    eng::Object* side = o ? o->child("captionWide") : nullptr;
    if (!guide || !tall || !side) return;
    eng::Object& shown = wide ? *side : *tall;
    eng::Object& other = wide ? *tall : *side;
    // The guidance shows and hides the caption it holds; the other stays hidden.
    if (guide->caption.get() != &shown) {
        shown.setActive(other.activeSelf());
        other.setActive(false);
        guide->caption = shown.ref();
    }
    if (!wide) return;
    const float scale = interfaceScale();
    const eng::Vec2 screen = visibleCanvas(rt);
    const float frameLeft = -BoardGeometry::width / 2 - kFrameMargin;
    const float screenLeft = -screen.x / 2 / scale;
    float figures = WideGeometry::middleY + BoardGeometry::height / 2;
    if (const eng::Object* header = ui.child("header")) figures = lowestFigure(ui, *header, figures, false);
    // A stage's mission slots show once its level is read, after this; hidden ones count.
    if (const eng::Object* mission = ui.child("mission")) figures = lowestFigure(ui, *mission, figures);
    const float foot = -screen.y / 2 / scale;
    side->position = {(frameLeft + screenLeft) / 2, (figures + foot) / 2, 0};
}

// The moments: where their pops and sparks go, and the new best's words.
Moments& buildMoments(eng::Object& ui, ClassicManager& cm) {
    eng::Object& o = node(ui, Moments::kObjectName);
    auto& moments = o.add<Moments>();
    moments.game = eng::refOf(cm);
    moments.effects = ui.ref();
    moments.pop = popTemplate();
    moments.spark = sparkTemplate();
    moments.confetto = confettoTemplate();
    eng::Label& best = label(ui, "newBest", "NEW BEST!", {0, BoardGeometry::centreY + 40, 0}, 92,
                             eng::Font::Bold, colour::gold, depth::effect + 5);
    best.outline = 4;
    best.outlineColor = art::palette::ink;
    best.object().add<eng::Animation>().addClip(clip("bestAnim"));
    best.object().setActive(false);
    moments.bestBanner = best.object().ref();
    return moments;
}

eng::Object& buildPiece(eng::Object& parent, eng::Object& manager, int slot) {
    eng::Object& o = node(parent, "block_" + std::to_string(slot + 1), {kSlotX[slot], -540, 0});
    // Draws nothing: it only gives the piece its touch area's drawing depth.
    auto& area = o.add<eng::Sprite>();
    area.width = area.height = 400;
    area.depth = depth::piece;
    auto& box = o.add<eng::BoxCollider>();
    box.size = {400, 400};
    auto& button = o.add<eng::Button>();
    button.pressScale = false;
    button.onPress = eng::Call{manager.ref(), "selectBlock", {o.ref()}};
    eng::Object& point = node(o, "point");
    point.add<eng::Body>();
    auto& piece = o.add<BLOCK>();
    piece.slot = slot;
    piece.point = point.ref();
    piece.cellTemplate = pieceCellTemplate();
    return o;
}

eng::Object& buildHeader(eng::Object& ui, eng::Object& manager, ClassicManager& cm, float y) {
    eng::Object& header = node(ui, "header", {0, y, 0});
    eng::Object& pause = iconButton(header, "pauseGame", "ic_pause", {-288, 6, 0}, 0.8f * kDisc, depth::label,
                                    call(manager, "pauseGame"));
    placeSideways(ui, pause, kWidePause);
    cm.scoreTxt = eng::refOf(
        label(header, "scoreTxt", "0", {0, 8, 0}, 112, eng::Font::Bold, colour::text, depth::label));
    cm.scoreTxt->object().add<CountUp>();
    placeSideways(ui, cm.scoreTxt->object(), {0, 130, 0});
    placeSideways(ui,
                  label(header, "scoreCaption", "SCORE", {0, -74, 0}, 28, eng::Font::SemiBold, colour::muted,
                        depth::label)
                      .object(),
                  {0, 50, 0});
    return header;
}

void buildBoard(eng::Object& ui, ClassicManager& cm) {
    sprite(ui, "boardFrame", "board_frame", {0, BoardGeometry::centreY, 0}, depth::frame,
           {BoardGeometry::width + 2 * kFrameMargin, BoardGeometry::height + 2 * kFrameMargin});
    eng::Object& rect = node(ui, "rect");
    auto& zone = rect.add<eng::Sprite>();  // the drop zone; draws nothing
    zone.pivot = {0, 0};
    zone.depth = depth::frame;
    cm.rect = eng::refOf(zone);
    cm.bgParent = node(ui, "bgParent").ref();
    cm.bgImg = backgroundCellTemplate();
    cm.blockParent = node(ui, "blockParent").ref();
    cm.cube = cubeTemplate();

    eng::Object& ghost = node(ui, "previewBlock");
    auto& preview = ghost.add<PreviewBlock>();
    preview.cellTemplate = ghostCellTemplate();
    ghost.setActive(false);
    cm.previewBlock = eng::refOf(preview);

    eng::Sprite& combo = sprite(ui, "comboEffect", "", {}, depth::effect, {320, 110});
    combo.alpha = 0;
    combo.object().add<eng::Animation>().addClip(clip("comboAnim"));
    cm.comboEffect = combo.object().ref();
}

eng::Ref<eng::Object> buildPauseContent(eng::Object& card, eng::Object& manager, eng::Object& settings) {
    const eng::Ref<eng::Object> content =
        endContent(card, manager, "pauseObj",
                   {{"resumeGame", "ic_play", "RESUME", {0, -128, 0}, 400},
                    {"goHome", "ic_home", nullptr, {-225, -268, 0}, 0.9f},
                    {"replay", "ic_replay", nullptr, {-75, -268, 0}, 0.9f},
                    {"showGameView", "ic_eye", nullptr, {75, -268, 0}, 0.9f}});
    iconButton(*content, "settings", "ic_gear", {225, -268, 0}, 0.9f * kDisc, depth::content,
               call(settings, "open"));
    return content;
}

eng::Ref<eng::Object> buildContinueContent(eng::Object& card, eng::Object& manager) {
    const eng::Ref<eng::Object> content =
        endContent(card, manager, "continueObj",
                   {{"showRewardAds", "ic_video", "CONTINUE", {0, -172, 0}, 420},
                    {"closeContinue", "ic_close", nullptr, {0, -290, 0}, 0.75f}});
    label(*content, "hint", "Watch a video to keep playing", {0, -86, 0}, 28, eng::Font::SemiBold,
          colour::muted, depth::content);
    label(*content, "continuesLeft", Moments::continuesLeft(0), {0, -48, 0}, 26, eng::Font::Bold,
          colour::gold, depth::content);
    return content;
}

eng::Ref<eng::Object> buildGameOverContent(eng::Object& card, eng::Object& manager) {
    return endContent(card, manager, "gameOverObj",
                      {{"replay", "ic_replay", "PLAY AGAIN", {0, -150, 0}, 440},
                       {"goHome", "ic_home", nullptr, {0, -282, 0}, 0.9f}});
}

eng::Object& buildPanel(eng::Object& ui, eng::Object& manager, ClassicManager& cm, float barY, float cardAt) {
    eng::Object& panel = node(ui, "gameOverPanel");
    cm.gameOverPanel = panel.ref();
    // Everything the panel draws hangs under "gameView", so one alpha fades it for a look at the board.
    eng::Object& view = node(panel, "gameView");
    auto& viewRoot = view.add<eng::Sprite>();
    viewRoot.depth = depth::dim;

    eng::Sprite& dim = sprite(view, "dim", "panel_dim", {}, depth::dim, {2400, 2400});
    dim.color = art::palette::shade;
    dim.alpha = 0.62f;
    dim.object().add<eng::BoxCollider>().size = {2400, 2400};

    eng::Object& card = node(view, "card", {0, cardAt, 0});
    sprite(card, "cardBack", "panel", {}, depth::panel, {600, 740});

    cm.pauseObj = buildPauseContent(card, manager, buildSettings(ui.runtime()));
    cm.continueObj = buildContinueContent(card, manager);
    cm.gameOverObj = buildGameOverContent(card, manager);

    // While the board is looked at, any press brings the panel back.
    eng::Object& back = node(panel, "closeGameView");
    auto& backArea = back.add<eng::Sprite>();
    backArea.width = backArea.height = 2400;
    backArea.depth = depth::viewClose;
    back.add<eng::BoxCollider>().size = {2400, 2400};
    back.add<eng::Button>().onClick = eng::Call{manager.ref(), "closeGameView", {}};
    sprite(back, "icon", "ic_back", {-128, hintY(barY), 0}, depth::viewClose, {48, 48});
    label(back, "hint", "TAP TO RETURN", {24, hintY(barY), 0}, 30, eng::Font::SemiBold, colour::text,
          depth::viewClose);
    back.setActive(false);
    cm.gameViewCloseBtn = back.ref();

    panel.setActive(false);
    return card;
}

}  // namespace

void placeSideways(eng::Object& ui, eng::Object& o, eng::Vec3 at, float scale) {
    auto* places = ui.get<ShapePlaces>();
    if (!places) places = &ui.add<ShapePlaces>();
    places->places.push_back({o.ref(), o.position, o.scale, at, {scale, scale, 1}});
}

void placeForShape(eng::Runtime& rt, eng::Object& ui) {
    if (auto* places = ui.get<ShapePlaces>()) places->keepTall();
    if (Vars::landscape(Vars::screenWid))
        arrangeSideways(rt, ui);
    else
        placeToastSpot(ui);
}

void placeToastSpot(eng::Object& ui) {
    constexpr float kToastHeight = 96, kClearance = 8;
    const float boardTop = BoardGeometry::centreY + BoardGeometry::height / 2 + kFrameMargin;
    float figures = eng::kCanvasTop / std::max(ui.worldScale().y, 0.01f);
    for (const char* part : {"header", "mission"})
        if (const eng::Object* o = ui.child(part)) figures = lowestFigure(ui, *o, figures);
    const float room = std::max(0.0f, figures - boardTop - 2 * kClearance);
    toastSpot(ui, {0, (figures + boardTop) / 2, 0}, {eng::kShownWidth, std::min(room, kToastHeight)});
}

eng::Ref<eng::Object> endContent(eng::Object& card, eng::Object& manager, const std::string& name,
                                 std::initializer_list<PanelButton> buttons) {
    eng::Object& content = node(card, name);
    for (const PanelButton& b : buttons) {
        const eng::Call onClick = call(manager, b.method);
        if (b.caption) {
            pillButton(content, b.method, b.icon, b.caption, b.at, b.size, depth::content, onClick);
        } else {
            iconButton(content, b.method, b.icon, b.at, b.size * kDisc, depth::content, onClick);
        }
    }
    content.setActive(false);
    return content.ref();
}

GameScreen buildGameScreen(eng::Runtime& rt, ClassicManager& cm, eng::Object& root, eng::Object& ui) {
    eng::Object& manager = cm.object();
    cm.gameUi = ui.ref();
    const float scale = interfaceScale();
    const float barY = headerY(rt, scale);
    eng::Object& header = buildHeader(ui, manager, cm, barY);
    buildBoard(ui, cm);
    cm.block_1 = buildPiece(ui, manager, 0).ref();
    cm.block_2 = buildPiece(ui, manager, 1).ref();
    cm.block_3 = buildPiece(ui, manager, 2).ref();
    eng::Object& card = buildPanel(ui, manager, cm, barY, cardY(rt, scale));
    buildGuide(ui, cm);
    if (Settings* settings = rt.find<Settings>(Settings::kObjectName))
        if (eng::Object* o = ui.child(Guide::kObjectName)) o->get<Guide>()->settingsCard = settings->panel;
    Moments& moments = buildMoments(ui, cm);
    moments.canVibrate = &vibrationAvailable;
    moments.confettiAt = card.ref();
    if (cm.continueObj)
        if (eng::Object* left = cm.continueObj->child("continuesLeft"))
            moments.continueTxt = eng::refOf(left->get<eng::Label>());
    root.add<Relayout>([&rt, at = ui.ref()] {
        if (eng::Object* o = at.get()) placeGameScreen(rt, *o);
    });
    return {manager, ui, header, card, barY};
}

}  // namespace layouts
