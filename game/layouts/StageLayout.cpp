#include <string>

#include "engine/Animation.h"
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "game/board/Geometry.h"
#include "game/classic/ClearEffect.h"
#include "game/classic/Guide.h"
#include "game/classic/Moments.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/layouts/Clips.h"
#include "game/layouts/Depths.h"
#include "game/layouts/GameScreen.h"
#include "game/layouts/Layouts.h"
#include "game/stage/LevelManager.h"
#include "game/stage/MissionCaptions.h"
#include "game/stage/MissionManager.h"
#include "game/stage/Panel_missionPreview.h"
#include "game/stage/breakChine.h"
#include "game/ui/Kit.h"

namespace layouts {

namespace {

using ui::label;
using ui::node;
using ui::sprite;
namespace colour = ui::colour;

// The mission bar's height above the board's own space on a portrait screen.
constexpr float kBarY = 480;
// Where the stage's figures sit in the bar's row.
constexpr float kPauseX = -300;
constexpr float kFiguresX = 292;
// The title of each end-panel content, under the level.
constexpr float kContentTitleY = 96;

eng::Template flyingIconTemplate() {
    return {"flyIcon", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("block_1");
                s.width = s.height = 80;
                s.depth = depth::effect + 2;
                o.scale = {0.55f, 0.55f, 1};
                // Gone once it has reached its slot.
                o.add<ClearEffect>();
            }};
}

eng::Template chainEffectTemplate() {
    return {"chainEffect", [](eng::Object& o) {
                auto& s = o.add<eng::Sprite>("chain01_01");
                s.width = s.height = 100;
                s.depth = depth::effect + 1;
                o.add<breakChine>().img = eng::refOf(s);
            }};
}

// One slot: its icon, with the count under it. `bounce` gives it the clip of a counted step.
void buildSlot(eng::Object& parent, MissionSlots& slots, int k, float y, float textSize, int depth,
               bool bounce) {
    eng::Object& m = node(parent, "m" + std::to_string(k), {0, y, 0});
    if (bounce) m.add<eng::Animation>().addClip(clip("MissionAnim"));
    const std::string n = std::to_string(k);
    eng::Sprite& icon = sprite(m, "missionImg_" + n, "m_2", {}, depth, {64, 64});
    eng::Label& count = label(m, "missionCountTxt_" + n, "0", {0, -0.9f * textSize - 10, 0}, textSize,
                              eng::Font::Bold, colour::text, depth);
    // Shown once a stage's missions are read: a stage that is never set up shows none.
    icon.object().setActive(false);
    count.object().setActive(false);
    const eng::Ref<eng::Object> at = m.ref();
    const eng::Ref<eng::Sprite> img = eng::refOf(icon);
    const eng::Ref<eng::Label> txt = eng::refOf(count);
    switch (k) {
        case 1:
            slots.m1 = at, slots.missionImg_1 = img, slots.missionCountTxt_1 = txt;
            break;
        case 2:
            slots.m2 = at, slots.missionImg_2 = img, slots.missionCountTxt_2 = txt;
            break;
        case 3:
            slots.m3 = at, slots.missionImg_3 = img, slots.missionCountTxt_3 = txt;
            break;
        default:
            slots.m4 = at, slots.missionImg_4 = img, slots.missionCountTxt_4 = txt;
            break;
    }
}

// The separator after a leading score mission hangs on slot 1, halfway to slot 2.
void buildSeparator(MissionSlots& slots, float height, float y, int depth) {
    eng::Sprite& line = sprite(*slots.m1, "line", "white", {70, y, 0}, depth, {4, height});
    line.color = colour::muted;
    line.alpha = 0.6f;
    line.object().setActive(false);
    slots.line = eng::refOf(line);
}

// Under each slot of the bar, what it counts in a word; under the score mission, its progress.
void buildBarWords(eng::Object& bar, LevelManager& lm) {
    constexpr float kWordY = -72, kProgressY = -90, kProgressWidth = 76;
    auto& captions = bar.add<MissionCaptions>();
    captions.game = eng::refOf(lm);
    captions.fillWidth = kProgressWidth;
    for (size_t k = 0; k < 4; ++k) {
        eng::Object* m = bar.child("m" + std::to_string(k + 1));
        if (!m) continue;
        eng::Label& word = label(*m, "missionWord", "", {0, kWordY, 0}, 17, eng::Font::SemiBold,
                                 colour::muted, depth::label);
        word.object().setActive(false);
        captions.words[k] = eng::refOf(word);
        eng::Sprite& track =
            sprite(*m, "progressTrack", "white", {0, kProgressY, 0}, depth::label, {kProgressWidth, 6});
        track.color = art::palette::track;
        track.object().setActive(false);
        captions.track[k] = eng::refOf(track);
        eng::Sprite& fill = sprite(*m, "progress", "white", {-kProgressWidth / 2, kProgressY, 0},
                                   depth::label + 1, {kProgressWidth, 6});
        fill.pivot = {0, 0.5f};
        fill.color = colour::gold;
        fill.object().setActive(false);
        captions.fill[k] = eng::refOf(fill);
    }
}

void buildMissionBar(eng::Object& ui, LevelManager& lm) {
    eng::Object& bar = node(ui, "mission", {0, kBarY, 0});
    // Sideways the bar stands in the left column, a little smaller to fit its width.
    placeSideways(ui, bar, {-WideGeometry::sideX, WideGeometry::middleY, 0}, 0.76f);
    auto& bm = bar.add<MissionManager>();
    for (int k = 1; k <= 4; ++k) buildSlot(bar, bm, k, 12, 34, depth::label, true);
    buildSeparator(bm, 92, -14, depth::label);
    buildBarWords(bar, lm);
    eng::Object& effects = node(ui, "effectPanel");
    bm.effectPanel = effects.ref();
    bm.effectTemplate = flyingIconTemplate();
    lm.mission = eng::refOf(bm);
    lm.effectPanel = effects.ref();
    lm.chainEffect = chainEffectTemplate();
}

// The top bar of the stage: the pause button, the level and the score. Where the screen leaves room
// above the mission bar they stand in a row of their own, the level in the middle; otherwise they
// share the bar's row, the level and the score on the right.
void arrangeHeader(eng::Runtime& rt, GameScreen& screen, LevelManager& lm) {
    const float top = eng::kCanvasTop / interfaceScale();
    const float barTop = kBarY + 60;
    const bool ownRow = !rt.isAndroid() && top - barTop >= 150;
    eng::Object* pause = screen.header.child("pauseGame");
    eng::Object* caption = screen.header.child("scoreCaption");
    auto place = [](eng::Object* o, eng::Vec3 at, float size) {
        if (!o) return;
        o->position = at;
        if (auto* l = o->get<eng::Label>()) l->fontSize = size;
    };
    eng::Object& levelCaption = label(screen.header, "levelCaption", Vars::daily ? "DAILY" : "LEVEL", {}, 20,
                                      eng::Font::SemiBold, colour::muted, depth::label)
                                    .object();
    lm.levelTxt = eng::refOf(
        label(screen.header, "levelTxt", "0", {}, 46, eng::Font::Bold, colour::gold, depth::label));
    eng::Object* score = lm.scoreTxt ? &lm.scoreTxt->object() : nullptr;
    if (ownRow) {
        screen.header.position.y = (top + barTop) / 2;
        place(&levelCaption, {0, 44, 0}, 24);
        place(&lm.levelTxt->object(), {0, -2, 0}, 72);
        place(caption, {kFiguresX - 4, 36, 0}, 22);
        place(score, {kFiguresX - 4, -8, 0}, 52);
        return;
    }
    screen.header.position.y = kBarY;
    if (pause) {
        pause->position = {kPauseX, 0, 0};
        pause->scale = {0.7f, 0.7f, 1};
    }
    // "LEVEL 12" on one line over the score and its caption, a rule between them, so the two figures
    // never read as one number.
    constexpr float kLevelX = kFiguresX - 10;
    place(&levelCaption, {kLevelX - 4, 60, 0}, 22);
    levelCaption.get<eng::Label>()->pivot = {1, 0.5f};
    place(&lm.levelTxt->object(), {kLevelX + 4, 60, 0}, 34);
    lm.levelTxt->pivot = {0, 0.5f};
    eng::Sprite& rule =
        sprite(screen.header, "figuresRule", "white", {kFiguresX - 10, 34, 0}, depth::label, {96, 2});
    rule.color = colour::muted;
    rule.alpha = 0.5f;
    place(score, {kFiguresX - 10, -2, 0}, 46);
    place(caption, {kFiguresX - 10, -42, 0}, 20);
    // Sideways, in the left column: the level beside the pause button at its full size, on one line,
    // the score under them (the mission bar comes below, see buildMissionBar).
    if (pause) placeSideways(screen.ui, *pause, {-70, 290, 0});
    placeSideways(screen.ui, levelCaption, {70, 300, 0});
    placeSideways(screen.ui, lm.levelTxt->object(), {78, 300, 0});
    placeSideways(screen.ui, rule.object(), {0, 240, 0});
    if (caption) placeSideways(screen.ui, *caption, {0, 196, 0});
    if (score) placeSideways(screen.ui, *score, {0, 152, 0});
}

void buildPreview(eng::Object& ui, LevelManager& lm) {
    eng::Object& panel = node(ui, "missionPreveiwPanel", {0, BoardGeometry::centreY + 20, 0});
    auto& root = panel.add<eng::Sprite>();  // carries the clips' alpha down to everything below
    root.depth = depth::panel;
    auto& anim = panel.add<eng::Animation>();
    anim.addClip(clip("PreviewInAnim"));
    anim.addClip(clip("PreviewOutAnim"));
    auto& preview = panel.add<Panel_missionPreview>();

    // The preview covers the board and the pieces while it is up: a tap anywhere closes it early, so
    // no piece is dropped on a board the player cannot see.
    eng::Object& veil = node(panel, "skipPreview");
    auto& veilArea = veil.add<eng::Sprite>();
    veilArea.width = veilArea.height = 2400;
    veilArea.depth = depth::panel;
    veil.add<eng::BoxCollider>().size = {2400, 2400};
    veil.add<eng::Button>().onClick = eng::Call{lm.object().ref(), "skipPreview", {}};

    eng::Sprite& dim = sprite(panel, "dim", "panel_dim", {}, depth::panel, {2400, 2400});
    dim.color = eng::Color::rgb(0x000000);
    dim.alpha = 0.45f;
    constexpr float kCardHeight = 440, kRowStep = 36;
    eng::Sprite& card = sprite(panel, "card", "panel", {}, depth::panel, {640, kCardHeight});
    preview.stageTxt = eng::refOf(
        label(panel, "stageTxt", "LEVEL 1", {0, 128, 0}, 64, eng::Font::Bold, colour::text, depth::content));
    label(panel, "missionsCaption", "MISSIONS", {0, 62, 0}, 26, eng::Font::SemiBold, colour::muted,
          depth::content);
    for (int k = 1; k <= 4; ++k) buildSlot(panel, preview, k, -26, 40, depth::content, false);
    buildSeparator(preview, 112, -46, depth::content);
    // Each mission in words, one to a row under the slots; the card grows with the rows.
    auto& captions = panel.add<MissionCaptions>();
    captions.game = eng::refOf(lm);
    captions.card = eng::refOf(card);
    captions.cardHeight = kCardHeight;
    captions.rowStep = kRowStep;
    for (size_t i = 0; i < captions.rows.size(); ++i) {
        eng::Label& row =
            label(panel, "missionCaption" + std::to_string(i + 1), "", {0, -132 - kRowStep * float(i), 0}, 30,
                  eng::Font::SemiBold, colour::text, depth::content);
        row.object().setActive(false);
        captions.rows[i] = eng::refOf(row);
    }
    lm.missionPreveiwPanel = panel.ref();
}

// The end panel's title, and a title over each content the stage shows. The stage's card has no
// score lines, so it is shorter than the classic one, its buttons where they are.
void buildEndTitles(GameScreen& screen, LevelManager& lm) {
    if (eng::Object* back = screen.card.child("cardBack")) {
        back->position.y = -40;
        if (auto* s = back->get<eng::Sprite>()) s->height = 600;
    }
    lm.gameEndLevelTxt = eng::refOf(label(screen.card, "gameEndLevelTxt", "LEVEL 1", {0, 204, 0}, 52,
                                          eng::Font::Bold, colour::muted, depth::content));
    auto title = [](const eng::Ref<eng::Object>& content, const char* name) {
        if (content) sprite(*content, "title", name, {0, kContentTitleY, 0}, depth::content);
    };
    title(lm.pauseObj, "txt_pause");
    title(lm.continueObj, "txt_gameover");
    title(lm.gameOverObj, "txt_gameover");
}

void buildClearContent(GameScreen& screen, LevelManager& lm) {
    lm.clearObj = endContent(screen.card, lm.object(), "clearObj",
                             {{"next", "ic_play", "NEXT", {0, -128, 0}, 400},
                              {"replay", "ic_replay", nullptr, {-90, -268, 0}, 0.9f},
                              {"goHome", "ic_home", nullptr, {90, -268, 0}, 0.9f}});
    sprite(*lm.clearObj, "title", "txt_clear", {0, kContentTitleY, 0}, depth::content);
    // The next-stage button goes by its own name.
    if (eng::Object* next = lm.clearObj->child("next")) next->name = "nextBtn";
    // The stage's score, under the title (the moments fill it in and throw the confetti).
    if (Moments* moments = screen.ui.child(Moments::kObjectName)->get<Moments>()) {
        moments->stageScoreTxt = eng::refOf(label(*lm.clearObj, "stageScoreTxt", "SCORE 0", {0, 18, 0}, 40,
                                                  eng::Font::Bold, colour::text, depth::content));
        moments->stageClear = lm.clearObj;
    }
}

// The first-play guidance shows on the first stage only, once its preview has gone.
void fitGuide(GameScreen& screen, LevelManager& lm) {
    if (eng::Object* o = screen.ui.child(Guide::kObjectName))
        if (auto* guide = o->get<Guide>()) {
            guide->onlyLevel = 1;
            guide->blocker = lm.missionPreveiwPanel;
        }
}

}  // namespace

void buildLevel(eng::Runtime& rt) {
    const auto start = startScreen<LevelManager>(rt, names::levelManager, "gameUi");
    LevelManager& lm = start.controller;
    GameScreen screen = buildGameScreen(rt, lm, start.root, start.ui);
    arrangeHeader(rt, screen, lm);
    buildMissionBar(screen.ui, lm);
    buildPreview(screen.ui, lm);
    buildEndTitles(screen, lm);
    buildClearContent(screen, lm);
    fitGuide(screen, lm);
    placeForShape(rt, screen.ui);
}

}  // namespace layouts
