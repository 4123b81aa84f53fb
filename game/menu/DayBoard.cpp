/*
 * Polls the games client every frame and copies the answer for one day's board onto the labels and
 * rows. The first update with a signed-in player asks for the board; later ones compare the
 * client's `settled` count with the one last drawn, so the widgets are rewritten only for a new
 * answer. What was drawn is kept in members, which the accessors report without going back to the
 * client.
 */
#include "game/menu/DayBoard.h"

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/levelgen/Daily.h"
#include "game/services/AdMobManager.h"
#include "game/services/ServiceUi.h"
#include "game/ui/Kit.h"

namespace {
constexpr size_t kLongestName = 12;  // characters shown of a name, so that it never reaches the figures
}  // namespace

std::string DayBoard::boardName(int day) {
    return "daily-" + levels::dateText(levels::dateOf(day));
}

// Null when there is no ads manager or its games client is of another kind, so callers test the
// result before using it.
ServerGamesClient* DayBoard::client() const {
    AdMobManager* ads = AdMobManager::_instance.get();
    return ads ? dynamic_cast<ServerGamesClient*>(ads->gamesClient().get()) : nullptr;
}

void DayBoard::start() {
    // Nothing shows until the board has answered.
    if (eng::Label* r = rankTxt.get()) r->object().setActive(false);
    if (eng::Label* m = message.get()) m->object().setActive(false);
    for (const Row& row : rows)
        if (eng::Object* p = row.panel.get()) p->setActive(false);
}

void DayBoard::update() {
    ServerGamesClient* games = client();
    if (!games || !games->isAuthenticated()) return;
    // Asked for each time the calendar shows, so a day won since shows on it; the client asks again
    // whenever it has had a record taken meanwhile.
    if (!asked_) {
        asked_ = true;
        games->watchDayBoard(boardName(day));
    }
    const ServerGamesClient::Board& board = games->dayBoard();
    // The client may hold another day's board, and an unchanged count is already on screen.
    // `settled_` starts at -1, so a first answer counted 0 still differs.
    if (games->dayBoardName() != boardName(day) || board.settled == settled_) return;
    // Returning before `settled_` is written keeps an unfinished answer new, so the next frame
    // looks at it again.
    if (board.state != ServerGamesClient::Board::State::shown &&
        board.state != ServerGamesClient::Board::State::failed)
        return;
    settled_ = board.settled;
    show(board, games->playerId());
}

void DayBoard::onDestroy() {
    // A watch that has since moved to another board is left alone.
    if (ServerGamesClient* games = client(); games && asked_ && games->dayBoardName() == boardName(day))
        games->unwatchDayBoard();
}

void DayBoard::show(const ServerGamesClient::Board& board, const std::string& me) {
    using namespace ui;
    reachable_ = board.state == ServerGamesClient::Board::State::shown;
    player_ = me;
    shown_.clear();
    rank_ = 0;
    if (reachable_) {
        // Entries beyond the laid-out rows are dropped: with three rows and five entries, the
        // first three stay.
        for (const ServerGamesClient::Entry& e : board.top)
            if (shown_.size() < rows.size()) shown_.push_back(e);
        if (const ServerGamesClient::Entry* mine = board.mine(me)) rank_ = mine->rank;
    }
    if (eng::Label* r = rankTxt.get()) {
        r->object().setActive(reachable_);
        r->text = rank_ ? "YOU ARE #" + std::to_string(rank_) : "NO SCORE OF YOURS YET";
        r->color = rank_ ? colour::gold : colour::muted;
    }
    if (eng::Label* m = message.get()) {
        m->object().setActive(!reachable_ || shown_.empty());
        m->text = reachable_ ? "No scores on it yet" : "Board not reachable";
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (eng::Object* p = row.panel.get()) p->setActive(i < shown_.size());
        if (i >= shown_.size()) continue;
        const ServerGamesClient::Entry& e = shown_[i];
        // An empty player id matches no entry, so a row without an id is not lit as the player's
        // own.
        const bool mine = !me.empty() && e.player == me;
        const eng::Color tint = mine ? colour::gold : colour::text;
        if (eng::Sprite* b = row.back.get()) b->alpha = mine ? 1 : 0.6f;
        if (eng::Label* l = row.rank.get()) {
            l->text = "#" + std::to_string(e.rank);
            l->color = mine ? colour::gold : colour::muted;
        }
        if (eng::Label* l = row.name.get()) {
            l->text = serviceui::shortName(e.name, kLongestName);
            l->color = tint;
        }
        if (eng::Label* l = row.moves.get())
            l->text = std::to_string(e.placements) + (e.placements == 1 ? " move" : " moves");
        if (eng::Label* l = row.score.get()) {
            l->text = serviceui::withThousands(e.score);
            l->color = tint;
        }
    }
}

// `reachable_` starts true, so the count has to be tested first; otherwise a board still without
// an answer would read "shown".
std::string DayBoard::state() const {
    if (settled_ < 0) return "waiting";
    return reachable_ ? "shown" : "unreachable";
}
