#include <algorithm>
#include <memory>
#include <string>

#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/ScrollView.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/layouts/Clips.h"
#include "game/layouts/Depths.h"
#include "game/layouts/Layouts.h"
#include "game/menu/MainManager.h"
#include "game/menu/StageBtn.h"
#include "game/menu/Waiting.h"
#include "game/services/BannerView.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

// Drawing order of the menu: the strip scrolls under the header, the exit dialog covers both.
namespace menuDepth {
constexpr int stage = 0;
constexpr int header = 40;
constexpr int headerUi = 50;
constexpr int blind = 200;
}  // namespace menuDepth

// The header, in the interface's own units down from the top of the free screen: the title, the best
// score, the play button, the row of round buttons with their captions; the strip starts below it.
constexpr float kTitleY = 126, kBestY = 192, kPlayY = 286, kButtonsY = 406, kCaptionY = 480,
                kHeaderBottom = 512;
// The band above the title's capitals (they rise 30 units above its centre) that pop-ups may take.
constexpr float kToastY = 46, kToastHeight = 80;
// Half a stage button, and the gap between the header and the first row.
constexpr float kHalfButton = 65, kGap = 26;

eng::Template stageButton() {
    return {"stageBtn", [](eng::Object& o) {
                auto& img = o.add<eng::Sprite>("bt_level_01");
                img.makePixelPerfect();
                img.depth = menuDepth::stage;
                // Everything the button draws lies inside its image, so off screen it costs nothing.
                img.boundsChildren = true;
                auto& box = o.add<eng::BoxCollider>();
                box.size = {img.width, img.height};
                auto& button = o.add<eng::Button>();
                button.onClick = eng::Call{o.ref(), "btnClick", {}};
                auto& stage = o.add<StageBtn>();
                stage.stageImg = eng::refOf(img);
                stage.shakeClip = clip("stageShake");
                stage.stageTxt = eng::refOf(label(o, "num", "", {0, 8, 0}, 44, eng::Font::Bold,
                                                  eng::Color::rgb(0xe3e8ff), menuDepth::stage + 1));
                // A gold play coin on the corner, in a soft glow, while a game of the stage waits:
                // built on the button that first shows it, not on all 300.
                static const auto mark = std::make_shared<const eng::Template>(eng::Template{
                    "waiting", [](eng::Object& m) {
                        m.position = {50, 48, 0};
                        sprite(m, "glow", "glow", {}, menuDepth::stage + 2, {112, 112}, colour::gold).alpha =
                            0.7f;
                        sprite(m, "icon", "badge_waiting", {}, menuDepth::stage + 3, {56, 56});
                    }});
                stage.waitTemplate = mark;
            }};
}

// A round header button with its caption underneath.
void headerButton(eng::Object& face, eng::Object& manager, const std::string& method, const std::string& icon,
                  const char* caption, float x, float y) {
    iconButton(face, method, icon, {x, y, 0}, kMenuButton, menuDepth::headerUi, call(manager, method));
    label(face, method + "Caption", caption, {x, y - (kCaptionY - kButtonsY), 0}, 22, eng::Font::SemiBold,
          colour::muted, menuDepth::headerUi);
}

void buildExitDialog(eng::Runtime& rt, eng::Object& manager, MainManager& menu, float scale) {
    eng::Object& panel = rt.createRoot("exitPanel");
    menu.exitPanel = panel.ref();
    dim(panel, depth::dim, 0.7f);
    eng::Object& box = node(panel, "card");
    box.scale = {scale, scale, 1};
    // On a phone the dialog opens with the medium rectangle above it: the card sits below that.
    float y = 0;
    constexpr float kCardHalf = 190;
    if (rt.isAndroid()) {
        const float rect = adSizeDp(AdSize::MediumRectangle).height * unitsPerDp(rt);
        y = std::min(y, (eng::kCanvasTop - rect - 20) / scale - kCardHalf);
    }
    box.position = {0, y * scale, 0};
    card(box, "bg", {0, 0, 0}, {580, 2 * kCardHalf}, depth::panel);
    label(box, "title", "Leave the game?", {0, 100, 0}, 48, eng::Font::Bold, colour::text, depth::content);
    label(box, "note", "Your progress is saved", {0, 40, 0}, 30, eng::Font::SemiBold, colour::muted,
          depth::content);
    pillButton(box, "exitNo", "ic_back", "STAY", {-130, -80, 0}, 240, depth::content,
               call(manager, "exitNo"));
    pillButton(box, "exitYes", "ic_close", "QUIT", {130, -80, 0}, 240, depth::content,
               call(manager, "exitYes"));
}

// The top of the free screen in interface units: below the top banner on a phone.
float freeTop(const eng::Runtime& rt, float scale) {
    float top = eng::kCanvasTop / scale;
    if (rt.isAndroid()) top -= adSizeDp(AdSize::Banner).height * unitsPerDp(rt) / scale;
    return top;
}

}  // namespace

eng::Vec2 menuHeaderSize(const eng::Runtime& rt, float scale) {
    return {eng::kShownWidth,
            eng::kCanvasTop - (freeTop(rt, scale) - kHeaderBottom) * scale + kMenuHeaderFade};
}

void buildMain(eng::Runtime& rt) {
    const auto screen = startScreen<MainManager>(rt, names::mainManager, "menuUi");
    MainManager& menu = screen.controller;
    eng::Object& manager = menu.object();
    menu.btnTemplate = stageButton();
    eng::Object& root = screen.root;
    const float scale = interfaceScale();
    eng::Object& face = screen.ui;
    face.scale = {scale, scale, 1};
    const float top = freeTop(rt, scale);

    // The strip: a scroll area whose content, `btns`, springs to its target and is dragged with momentum.
    const float firstRow = top - kHeaderBottom - kGap - kHalfButton;
    eng::Object& strip = node(face, "strip", {0, firstRow - 320, 0});
    eng::Object& area = node(strip, "scrollArea");
    auto& scroll = area.add<eng::ScrollView>();
    eng::Sprite& surface =
        sprite(area, "dragBg", "white", {0, 320 + 90, 0}, menuDepth::stage - 1, {eng::kShownWidth, 0});
    surface.pivot = {0.5f, 1};
    surface.alpha = 0;  // only its collider matters: drags between the buttons reach the scroll area
    auto& surfaceBox = surface.object().add<eng::BoxCollider>();
    menu.dragBg = eng::refOf(surface);
    eng::Object& btns = node(area, "btns");
    menu.btns = btns.ref();
    scroll.content = btns.ref();
    menu.spring = eng::refOf(btns.add<eng::SpringMover>());
    menu.spring->enabled = false;
    // The last row may come up to just above the bottom edge.
    const int rows = (Vars::maxLevel + 3) / 4;
    const float lastRow = 320 - 160 * float(std::max(rows, 1) - 1);
    scroll.maxY = std::max(0.0f, -eng::kCanvasTop / scale + kHalfButton + 30 - (firstRow - 320) - lastRow);
    // The surface covers the rows, however the strip has scrolled.
    const float height = float(Vars::maxLevel / 4) * 160 + 90;
    surfaceBox.size = {eng::kShownWidth, height + scroll.maxY + eng::kCanvasHeight / scale};
    surfaceBox.center = {0, -surfaceBox.size.y / 2};

    // The header's backdrop: the top of the background itself, copied from its picture, then fading out
    // at its foot, so the strip slides under it. Its collider keeps presses on the header off the strip.
    const eng::Vec2 backdropSize = menuHeaderSize(rt, scale);
    const float headerCanvas = backdropSize.y - kMenuHeaderFade;
    const float wide = Vars::screenWid > 0 ? Vars::screenWid : 1;
    // Two units into the fade, which is opaque there, so no row of the strip shows between the two.
    const float covered = headerCanvas + 2;
    eng::Sprite& backdrop =
        sprite(root, "header", "bg", {0, eng::kCanvasTop, 0}, menuDepth::header, {eng::kShownWidth, covered});
    backdrop.pivot = {0.5f, 1};
    backdrop.crop[1] = 1 - covered / eng::kCanvasHeight;
    backdrop.object().scale = {wide, 1, 1};
    auto& headerBox = backdrop.object().add<eng::BoxCollider>();
    headerBox.size = {eng::kShownWidth, headerCanvas};
    headerBox.center = {0, -headerCanvas / 2};
    eng::Sprite& fade = sprite(root, "headerFade", "menu_top", {0, eng::kCanvasTop - headerCanvas, 0},
                               menuDepth::header, {eng::kShownWidth, kMenuHeaderFade});
    fade.pivot = {0.5f, 1};
    fade.object().scale = {wide, 1, 1};

    label(face, "title", "OCTOGRID", {0, top - kTitleY, 0}, 84, eng::Font::Bold, colour::text,
          menuDepth::headerUi);
    // Pop-ups of the games service show above the title, where there is nothing to press or read.
    toastSpot(face, {0, top - kToastY, 0}, {eng::kShownWidth, kToastHeight});
    menu.crown =
        sprite(face, "crown", "ic_crown", {0, top - kBestY + 2, 0}, menuDepth::headerUi).object().ref();
    menu.bestTxt = eng::refOf(label(face, "bestTxt", "", {20, top - kBestY, 0}, 34, eng::Font::Bold,
                                    colour::gold, menuDepth::headerUi));

    // The classic game is the menu's first button, the one a newcomer presses: it plays, or picks up a
    // classic game left in progress.
    const bool waiting = waitingGame(rt, "classic").has_value();
    eng::Object& play =
        pillButton(face, "classicMode", "ic_play", waiting ? "RESUME" : "PLAY", {0, top - kPlayY, 0}, 440,
                   menuDepth::headerUi, call(manager, "classicMode"), 48);
    if (eng::Object* caption = play.child("caption")) caption->name = "classicModeCaption";

    const float y = top - kButtonsY;
    headerButton(face, manager, "daily", "ic_calendar", "DAILY", -260, y);
    headerButton(face, manager, "leaderboard", "ic_trophy", "RANKS", -130, y);
    headerButton(face, manager, "achivement", "ic_medal", "AWARDS", 0, y);
    headerButton(face, manager, "moreGames", "ic_games", "GAMES", 130, y);
    eng::Sprite& sound = sprite(face, "setSound", "bt_sound_01", {260, y, 0}, menuDepth::headerUi);
    auto& soundBox = sound.object().add<eng::BoxCollider>();
    soundBox.size = {kMenuButton, kMenuButton};
    sound.object().add<eng::Button>().onClick = eng::Call{manager.ref(), "setSound", {}};
    menu.sndImg = eng::refOf(sound);
    label(face, "setSoundCaption", "SOUND", {260, top - kCaptionY, 0}, 22, eng::Font::SemiBold, colour::muted,
          menuDepth::headerUi);

    // The settings card opens from a gear at the header's top right, clear of the pop-ups' band.
    eng::Object& settings = buildSettings(rt);
    iconButton(face, "settings", "ic_gear", {300, top - kTitleY - 10, 0}, 0.75f * kDisc, menuDepth::headerUi,
               call(settings, "open"));

    buildExitDialog(rt, manager, menu, scale);

    eng::Object& blind = rt.createRoot("blind");
    menu.blind = blind.ref();
    dim(blind, menuDepth::blind, 0.55f);
}

}  // namespace layouts
