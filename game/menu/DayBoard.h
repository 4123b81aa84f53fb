#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"
#include "game/services/ServerGamesClient.h"

// Today's board on the daily calendar, where a games server is configured: the player's rank on the
// day's board ("daily-YYYY-MM-DD") and its top three (rank, name, placements, score). It asks for the
// board once the player is signed in and fills itself in as the answers come; nothing waits for them,
// and a board that cannot be had shows one plain line.
class DayBoard : public eng::Component {
public:
    static constexpr const char* kObjectName = "dayBoard";

    // --- set in the screen layout
    eng::Ref<eng::Label> rankTxt;  // the player's rank, or that they have no score there yet
    eng::Ref<eng::Label> message;  // in place of the rows: the board cannot be had, or is empty
    struct Row {
        eng::Ref<eng::Object> panel;
        eng::Ref<eng::Sprite> back;
        eng::Ref<eng::Label> rank, name, moves, score;
    };
    std::vector<Row> rows;
    int day = 0;  // the day whose board this is, as days since 1970-01-01

    // "daily-YYYY-MM-DD".
    static std::string boardName(int day);

    void start() override;
    void update() override;
    void onDestroy() override;

    // What the board shows, for a script's dump: "waiting" (not signed in, or no answer yet),
    // "shown" or "unreachable"; the rows on screen, and the player's rank (0: none there).
    std::string state() const;
    const std::vector<ServerGamesClient::Entry>& shownRows() const { return shown_; }
    int rank() const { return rank_; }
    const std::string& player() const { return player_; }

private:
    ServerGamesClient* client() const;
    void show(const ServerGamesClient::Board& board, const std::string& me);

    bool asked_ = false;
    int settled_ = -1;  // the board's answer on screen (its `settled` count)
    bool reachable_ = true;
    std::vector<ServerGamesClient::Entry> shown_;
    int rank_ = 0;
    std::string player_;
};
