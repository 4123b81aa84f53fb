// The leaderboard screen of the games server: a tab for each board, its top, and the player's own
// entry with its neighbours.
#include "engine/Object.h"
#include "engine/Widgets.h"
#include "game/services/ServerGamesClient.h"
#include "game/services/ServiceUi.h"

namespace {

constexpr int kDepth = serviceui::kServiceScreenDepth;
// Title i belongs to kBoards[i], so a board added there needs its title here at the same place.
constexpr const char* kTabTitles[] = {"Classic", "This week", "Stages"};
constexpr size_t kLongestName = 16;  // characters shown of a name, so that it never reaches the score

}  // namespace

void ServerGamesClient::buildLeaderboards(eng::Object& card, float width, float height) {
    using namespace serviceui;
    using namespace ui;
    const float top = height / 2, left = -width / 2 + 36;
    // rows() returns a copy and `mine` points into it, so `list` must stay unchanged while `mine`
    // is in use.
    const std::vector<Entry> list = rows();
    const Entry* mine = nullptr;
    for (const Entry& e : list)
        if (e.player == player_.id) mine = &e;
    const Board& b = board();
    std::string subtitle = player_.name;
    if (mine) subtitle += "  #" + std::to_string(mine->rank) + "  " + withThousands(mine->score);
    leftLabel(card, "subtitle", subtitle, {left + 110, top - 104, 0}, 24, eng::Font::SemiBold, kDepth + 2,
              colour::muted);

    // i - 1 centres the three tabs, at x = -190, 0 and 190. A press calls showBoard(i) by its name
    // in methods().
    for (int i = 0; i < int(std::size(kBoards)); ++i) {
        eng::Object& tab = pillButton(card, std::string("tab_") + kBoards[i], "", kTabTitles[i],
                                      {float(i - 1) * 190, top - 190, 0}, 250, kDepth + 2,
                                      eng::Call{object().ref(), "showBoard", {i}}, 30);
        tab.scale = {0.72f, 0.72f, 1};
        if (i != boardIndex_)
            if (auto* s = tab.get<eng::Sprite>()) s->alpha = 0.45f;
    }

    const float rowWidth = width - 64;
    auto message = [&](const std::string& text, float y) {
        label(card, "message", text, {0, y, 0}, 30, eng::Font::SemiBold, colour::muted, kDepth + 2);
    };
    // The tabs are built before this return, so the player can go to another board while this one
    // loads or after it has failed.
    if (b.state == Board::State::loading || b.state == Board::State::none) {
        message("Loading...", 40);
        return;
    }
    if (b.state == Board::State::failed) {
        message("The games service does not answer", 60);
        if (outbox_.size() > 0)
            message(std::to_string(outbox_.size()) + (outbox_.size() == 1 ? " game waits" : " games wait") +
                        " to be sent",
                    10);
        return;
    }
    if (list.empty()) {
        message("No scores yet", 40);
        return;
    }
    float y = top - 300;
    int lastRank = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Entry& e = list[i];
        // Ranks 5 and then 8 have others between them, so dots are drawn and the row moves 40
        // further down; 5 and then 6 follow directly. lastRank is 0 at the first row, which
        // therefore gets no dots above it.
        if (lastRank && e.rank > lastRank + 1) {
            label(card, "gap", "...", {0, y + 8, 0}, 30, eng::Font::Bold, colour::muted, kDepth + 2);
            y -= 40;
        }
        lastRank = e.rank;
        const bool me = e.player == player_.id;
        eng::Sprite& panel =
            ui::card(card, "entry_" + std::to_string(e.rank), {0, y, 0}, {rowWidth, 56}, kDepth + 2);
        if (!me) panel.alpha = 0.6f;
        eng::Object& row = panel.object();
        const eng::Color tint = me ? colour::gold : eng::Color::white();
        leftLabel(row, "rank", "#" + std::to_string(e.rank), {-rowWidth / 2 + 24, 0, 0}, 26, eng::Font::Bold,
                  kDepth + 3, me ? colour::gold : colour::muted);
        leftLabel(row, "name", shortName(e.name, kLongestName), {-rowWidth / 2 + 120, 0, 0}, 28,
                  eng::Font::SemiBold, kDepth + 3, tint);
        eng::Label& score = label(row, "score", withThousands(e.score), {rowWidth / 2 - 24, 0, 0}, 30,
                                  eng::Font::Bold, tint, kDepth + 3);
        // Anchored at its right edge, the score grows to the left, so scores of any length line up
        // at the row's end.
        score.pivot = {1, 0.5f};
        // Rows are 56 high, so a step of 62 leaves 6 between them.
        y -= 62;
    }
    // Reached only when the board has rows but none is the player's; y already lies one step below
    // the last row.
    if (!mine) message("No score of yours here yet", y - 6);
}
