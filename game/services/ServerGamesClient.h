#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Http.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/GamesAccount.h"
#include "game/services/GamesOutbox.h"

// The games service as a server of our own runs it (`octogrid-server`), for every player of the desktop
// and web builds: the same screens and pop-ups as the local stand-in, but signing in makes (or finds
// again) the player on the server, the leaderboard screen shows the server's boards, and finished
// games go to it as records, which it plays again to prove their scores.
//
// Nothing here ever waits: every request runs beside the frames and is answered from the runtime's
// once-a-frame poll. What is to be sent waits in the data folder's queue until the server takes it;
// a server that is down, slow or answers nonsense is tried again later, each time a little later
// (up to five minutes), and nothing queued is dropped unless the server refuses it for good.
class ServerGamesClient : public DesktopGamesClient {
public:
    // The server's base URL for this run: --games-server, else the build's default; empty: none, and
    // the local stand-in serves.
    static std::string serverURL;
    static const char* const kDefaultServer;
    static constexpr const char* kAccountFile = "games_account.json";
    static constexpr const char* kOutboxFile = "games_outbox.json";
    static constexpr double kTimeout = 8;        // seconds a request may take
    static constexpr double kLongestWait = 300;  // seconds between two tries, at most
    // The three boards the leaderboard screen shows, in its order.
    static constexpr const char* kBoards[] = {"classic", "classic-week", "stages"};

    // Whether `url` may be a games server: https, or http on this machine only (a token must not
    // cross a network in the clear).
    static bool acceptableURL(const std::string& url);

    double timeout = 8;  // seconds a request may take

    void initialize(const GamesClientConfig& config) override;
    void authenticate(std::function<void(bool)> done) override;
    void reportProgress(const std::string& achievementId, double percent) override;
    void submitRecord(const std::string& record) override;
    void showLeaderboardUI() override;
    void update() override;
    const eng::MethodTable* methods() const override;

    // The leaderboard screen's tab: an index into kBoards.
    void showBoard(int which);

    struct Entry {
        int rank = 0;
        std::string player, name;
        int64_t score = 0;
        int placements = 0;  // on a day's board, the placements the win took; 0 on the others
    };
    // One board as a screen shows it: its top, and the entries around the player.
    struct Board {
        enum class State { none, loading, shown, failed } state = State::none;
        std::vector<Entry> top, around;
        int answers = 0;  // of the two requests
        bool failed = false;
        int asked = 0;    // loads begun: an answer to an earlier one is dropped
        int settled = 0;  // loads answered, so that a view can tell a new result from the one it shows
        // The player's own entry, when the board has one.
        const Entry* mine(const std::string& player) const;
    };
    const Board& board() const { return boards_[size_t(boardIndex_)]; }

    // The daily calendar's board ("daily-YYYY-MM-DD"): its top three and the player's own entry,
    // loaded now and again whenever a record is taken while it is watched.
    static constexpr int kDayBoardTop = 3;
    void watchDayBoard(const std::string& name);
    void unwatchDayBoard() { dayBoardName_.clear(); }
    const Board& dayBoard() const { return dayBoard_; }
    const std::string& dayBoardName() const { return dayBoardName_; }
    int boardIndex() const { return boardIndex_; }
    // The rows the screen lists: the top, then the player's neighbours below it, each once.
    std::vector<Entry> rows() const;
    const std::string& playerId() const { return player_.id; }
    const std::string& playerName() const { return player_.name; }
    size_t queued() const { return outbox_.size(); }

protected:
    float leaderboardsHeight() const override { return 960; }
    void buildLeaderboards(eng::Object& card, float width, float height) override;

private:
    using Response = eng::Http::Response;
    void request(const std::string& method, const std::string& path, const std::string& body, bool auth,
                 std::function<void(const Response&)> answer);
    void checkPlayer();
    void createPlayer();
    void signedIn();
    void loadAchievements();
    void sendNext();
    void sent(const Response& r);
    void later(const std::string& why, double seconds = 0);
    void loadBoard(int which);
    // Asks for the board `name`'s top `limit` and the player's neighbours into `b`; `settled` runs once
    // both have answered.
    void load(Board& b, const std::string& name, int limit, std::function<void()> settled);
    void refreshScreen();

    GamesAccount accounts_;
    GamesOutbox outbox_;
    GamesAccount::Player player_;
    bool sending_ = false;
    int failures_ = 0;    // tries in a row that got no useful answer
    double nextTry_ = 0;  // game time before which nothing is sent
    Board boards_[std::size(kBoards)];
    int boardIndex_ = 0;
    Board dayBoard_;
    std::string dayBoardName_;  // empty: no calendar watches a day's board
};
