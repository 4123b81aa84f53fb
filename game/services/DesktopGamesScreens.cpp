// The games service's own screens: the leaderboards and the achievements, as a survivor overlay.
#include <algorithm>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Widgets.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/GamesCatalogue.h"
#include "game/services/ServiceUi.h"

namespace {

// Base layer of the screen. The card is drawn at +1, its badges, labels and rows at +2, what lies
// in a row at +3, and the icon on a row's badge at +4, so a new layer has to fit into this order.
constexpr int kDepth = serviceui::kServiceScreenDepth;

using serviceui::leftLabel;
using serviceui::withThousands;

// A round badge with a coloured icon on it.
void badge(eng::Object& parent, const std::string& icon, eng::Vec3 pos, float diameter, eng::Color tint,
           int depth) {
    ui::sprite(parent, "badge", "btn_disc", pos, depth, {diameter, diameter});
    // One layer above the disc and 62% of its size, so a rim of the disc shows: on an 88 badge the
    // icon is about 55 wide.
    ui::sprite(parent, "icon", icon, pos, depth + 1, {diameter * 0.62f, diameter * 0.62f}, tint);
}

}  // namespace

// Builds the frame both screens share (dimmed backdrop, card, header, sign-out button) and lets
// one of the two builders fill the middle. Any kind other than "leaderboards" gives the
// achievements.
void DesktopGamesClient::openScreen(const std::string& kind) {
    using namespace serviceui;
    using namespace ui;
    // The old screen goes first, because screen_ can hold only one root and is overwritten just
    // below.
    closeScreen();
    eng::Object& root = object().addChild("serviceScreen");
    screen_ = root.ref();
    screenKind_ = kind;
    bool leaderboards = kind == "leaderboards";

    auto& modal = root.add<eng::Modal>();
    modal.depth = kDepth;
    // Going back and the close button make the same call, by name, on the client's object, so
    // closeScreen must stay callable under that name.
    modal.onBack = eng::Call{object().ref(), "closeScreen", {}};
    dim(root, kDepth, 0.85f);
    const float width = 620, height = leaderboards ? leaderboardsHeight() : 960;
    eng::Object& card = ui::card(root, "card", {0, 0, 0}, {width, height}, kDepth + 1).object();
    // The card is scaled as a whole, so everything inside it is laid out in unscaled units on a
    // width of 620.
    const float fit = fitScale(controls(), width);
    card.scale = {fit, fit, 1};

    // Positions count from the card's centre. With a height of 960, left is -274 and top is 480,
    // which puts the badge's centre at (-230, 400).
    float left = -width / 2 + 36, top = height / 2;
    badge(card, leaderboards ? "ic_trophy" : "ic_medal", {left + 44, top - 80, 0}, 88, colour::gold,
          kDepth + 2);
    leftLabel(card, "title", leaderboards ? "Leaderboards" : "Achievements", {left + 110, top - 62, 0}, 44,
              eng::Font::Bold, kDepth + 2);
    iconButton(card, "serviceClose", "ic_close", {width / 2 - 64, top - 64, 0}, 80, kDepth + 2,
               eng::Call{object().ref(), "closeScreen", {}});
    if (leaderboards) {
        buildLeaderboards(card, width, height);
    } else {
        buildAchievements(card, width, height);
    }
    pillButton(card, "signOut", "", "Sign out", {0, -height / 2 + 84, 0}, 280, kDepth + 2,
               eng::Call{object().ref(), "signOut", {}});
}

void DesktopGamesClient::buildLeaderboards(eng::Object& card, float width, float height) {
    using namespace serviceui;
    using namespace ui;
    leftLabel(card, "subtitle", "Your best on each board", {-width / 2 + 146, height / 2 - 104, 0}, 24,
              eng::Font::SemiBold, kDepth + 2, colour::muted);
    const char* icons[] = {"ic_trophy", "ic_games"};
    float rowWidth = width - 64, y = height / 2 - 240;
    // Only picks the icon: the two take turns, so a third board would get the trophy again.
    int i = 0;
    for (const auto& board : GamesCatalogue::leaderboards) {
        eng::Object& row = ui::card(card, board.id, {0, y, 0}, {rowWidth, 170}, kDepth + 2).object();
        float x = -rowWidth / 2 + 34;
        badge(row, icons[i++ % 2], {x + 40, 0, 0}, 80, colour::accent, kDepth + 3);
        leftLabel(row, "name", board.title, {x + 104, 30, 0}, 26, eng::Font::SemiBold, kDepth + 3,
                  colour::muted);
        // An empty result means no score is stored. A stored score of 0 is still a score and is
        // shown as a number.
        std::optional<int64_t> best = store_.best(board.id);
        leftLabel(row, "value", best ? withThousands(*best) : "No score yet", {x + 104, -22, 0},
                  best ? 58.0f : 34.0f, eng::Font::Bold, kDepth + 3);
        // The row's height of 170 plus a gap of 26.
        y -= 196;
    }
}

void DesktopGamesClient::buildAchievements(eng::Object& card, float width, float height) {
    using namespace serviceui;
    using namespace ui;
    // Counted in a pass of its own, since the subtitle needs the sum before any row is built.
    int unlocked = 0;
    for (const auto& a : GamesCatalogue::achievements) unlocked += store_.unlocked(a.id) ? 1 : 0;
    int total = int(std::size(GamesCatalogue::achievements));
    leftLabel(card, "subtitle", std::to_string(unlocked) + " of " + std::to_string(total) + " unlocked",
              {-width / 2 + 146, height / 2 - 104, 0}, 24, eng::Font::SemiBold, kDepth + 2, colour::muted);
    // On the 960 card the row centres run 262, 132, 2, -128, -258. A sixth achievement would land
    // at -388, on top of the sign-out button at -396, so a longer catalogue needs a taller card.
    float rowWidth = width - 64, y = height / 2 - 218;
    for (const auto& a : GamesCatalogue::achievements) {
        bool done = store_.unlocked(a.id);
        eng::Sprite& panel = ui::card(card, a.id, {0, y, 0}, {rowWidth, 118}, kDepth + 2);
        // Locked ones fade back, icon and texts with them.
        if (!done) panel.alpha = 0.55f;
        eng::Object& row = panel.object();
        float x = -rowWidth / 2 + 26;
        badge(row, done ? "ic_medal" : "ic_lock", {x + 36, 0, 0}, 72,
              done ? colour::gold : art::palette::steelDark, kDepth + 3);
        leftLabel(row, "name", a.title, {x + 92, 20, 0}, 32, eng::Font::Bold, kDepth + 3);
        leftLabel(row, "description", a.description, {x + 92, -20, 0}, 22, eng::Font::SemiBold, kDepth + 3,
                  colour::muted);
        eng::Label& state = label(row, "state", done ? "Unlocked" : "Locked", {rowWidth / 2 - 28, 20, 0}, 24,
                                  eng::Font::SemiBold, done ? colour::gold : colour::muted, kDepth + 3);
        // The pivot on the right edge makes "Unlocked" and "Locked" both end 28 units inside the
        // row, whatever their length.
        state.pivot = {1, 0.5f};
        y -= 130;
    }
}
