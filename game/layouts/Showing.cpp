#include <algorithm>
#include <string>

#include "engine/Canvas.h"
#include "engine/Runtime.h"
#include "game/art/Art.h"
#include "game/board/BLOCK.h"
#include "game/board/PreviewBlock.h"
#include "game/ground/Vars.h"
#include "game/layouts/Layouts.h"
#include "game/layouts/Screens.h"
#include "game/rules/Board.h"

namespace layouts {

namespace {
// As the layouts build them: the scales of the round icon buttons, the widths of the pill buttons and
// the size of a pill's icon. The screen tests check that every sprite of a screen is copied 1:1.
constexpr float kIconButtonScales[] = {0.75f, 0.8f, 0.9f, 1.0f};
constexpr float kPillWidths[] = {240, 330, 400, 420, 440};
constexpr float kPillIcon = 56;
constexpr float kFrameMargin = 16;
}  // namespace

// Every sprite is drawn at the interface's scale; these are the ones the screens show at another
// size, each at every size it is shown at, so that they too are copied to the screen 1:1. What is
// only ever shown in motion (a clip scaling it) is left to be stretched.
art::Showing shownSizes(const eng::Runtime& rt) {
    // From the window itself: the atlas is drawn before the first screen, and again on a resize before
    // the screen is laid out anew.
    const float wide = Vars::screenWidthFactor(rt.screenWidth(), rt.screenHeight());
    const float u = Vars::interfaceScale(wide);
    art::Showing showing;
    showing.scale = u;
    auto add = [&](const std::string& name, float w, float h, float scale) {
        showing.sizes.push_back({name, w, h, scale, scale});
    };
    // The background fills the window, stretched sideways to its width.
    showing.sizes.push_back({"bg", eng::kShownWidth, eng::kCanvasHeight, wide, 1});
    // The board's frame, drawn whole at its size.
    add("board_frame", G::r * G::rows + 2 * kFrameMargin, G::r * G::cols + 2 * kFrameMargin, u);
    // A block on the board, in a waiting piece, in a held piece and in the ghost.
    for (int colour = 1; colour <= 7; ++colour) {
        for (float k : {1.0f, BLOCK::kHomeScale, BLOCK::kHeldCellScale, PreviewBlock::kCellScale})
            add("block_" + std::to_string(colour), 80, 80, u * k);
    }
    for (float k : {1.0f, PreviewBlock::kCellScale}) add("cell_back", 80, 80, u * k);
    // Round buttons at the sizes the screens give them, with their icons.
    for (float k : kIconButtonScales) {
        add("btn_disc", 120, 120, u * k);
        for (const char* icon :
             {"ic_pause", "ic_play", "ic_home", "ic_replay", "ic_eye", "ic_close", "ic_video", "ic_gear"})
            add(icon, 72, 72, u * k);
    }
    // The menu's header: the foot of its backdrop, stretched sideways like the background, and its
    // round buttons.
    const eng::Vec2 header = menuHeaderSize(rt, u);
    showing.sizes.push_back({"menu_top", header.x, header.y, wide, 1, header.y - kMenuHeaderFade});
    add("btn_disc", 120, 120, u * kMenuButton / 120);
    for (const char* icon : {"ic_trophy", "ic_medal", "ic_games", "ic_calendar"})
        add(icon, 72, 72, u * kMenuButton / 120);
    // The daily calendar: its back button and the mark of a day won (its day cells are stretched).
    add("ic_back", 72, 72, u * 0.75f);
    add("ic_check", 72, 72, u * kDayMark / 72);
    // Pill buttons and their icons, the new-best badge and the look-back hint's arrow. The end and pause
    // card keeps its slices: drawn whole it would take 4 MB at 1080 x 2340 for a card seen only with
    // the game stopped.
    for (float width : kPillWidths) add("btn_pill", width, 110, u);
    for (const char* icon : {"ic_play", "ic_video", "ic_replay", "ic_back", "ic_close"})
        add(icon, kPillIcon, kPillIcon, u);
    add("badge_newbest", 150, 56, u * 0.8f);
    add("ic_back", 48, 48, u);
    // The first-play hand, and the outline of a ghost's cell.
    add("ic_hand", 72, 72, u);
    add("ghost_outline", 80, 80, u * PreviewBlock::kCellScale);
    return showing;
}

}  // namespace layouts
