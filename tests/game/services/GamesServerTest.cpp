// The game against a games server of its own, as a player meets it: signing in makes the player and
// keeps its token, a lost classic game goes to the server as its record and is on the board, and a
// server that is down, slow or answers nonsense loses nothing and is sent each record once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "game/levelgen/Daily.h"
#include "game/services/AdMobManager.h"
#include "game/services/ServerGamesClient.h"
#include "tests/game/services/FakeGamesServer.h"
#include "tests/game/services/RealServer.h"
#include "tests/server/Games.h"
#include "tests/support/Harness.h"

namespace {

using scenario::Json;
using test::FakeGamesServer;

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GamesServer : public ::testing::Test {
public:
    FakeGamesServer server;
    scenario::DataDir data;

    scenario::Start start() const {
        return scenario::Start().in(data.path()).signingInTo(server.url()).save("autoLogin", 1).desktop();
    }
    static ServerGamesClient& client() {
        auto* c = dynamic_cast<ServerGamesClient*>(AdMobManager::Instance()->gamesClient().get());
        EXPECT_TRUE(c);
        return *c;
    }
    static Json service(scenario::Game& game) { return game.dump()["service"]; }
    // Runs `frames` frames a few milliseconds apart, as a window would, and returns the longest in
    // seconds: none may wait for the server.
    static double longestFrame(scenario::Game& game, int frames) {
        double longest = 0;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            game.frame();
            longest = std::max(longest,
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return longest;
    }
    // Plays the classic game until it is lost and the continue offer, if any, is declined: its record
    // is then on its way. Returns the final score.
    static int loseTheGame(scenario::Game& game) {
        scenario::playMoves(game, 120, false);
        EXPECT_TRUE(game.cm().gameEnd);
        game.wait(3);
        if (game.dump()["isContinueOpen"] == true) game.play("at 0 tap closeContinue\n");
        game.wait(0.2);
        EXPECT_EQ(game.dump()["panel"]["gameOver"], true);
        return game.dump()["score"].get<int>();
    }
    // Frames until `done` holds or `seconds` of real time have passed; true when it held. The answer
    // comes from another thread in real time, which a busy machine slows while the game's clock does
    // not wait for it.
    static bool waitFor(scenario::Game& game, double seconds, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            game.wait(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server's time to answer
        }
        return done();
    }
};

TEST_F(GamesServer, SigningInMakesThePlayerOnceAndKeepsItsTokenForItsOwnerOnly) {
    std::string id;
    {
        eng::LogCapture logs;
        scenario::Game game(start());
        ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
        id = service(game)["server"]["player"];
        EXPECT_EQ(id.rfind("p_", 0), 0u);
        EXPECT_EQ(service(game)["server"]["name"].get<std::string>().rfind("Player ", 0), 0u);
        ASSERT_EQ(server.tokens().size(), 1u);
        const std::string token = server.tokens()[0];
        for (const std::string& line : logs.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
        const std::string file = data.path() + "/" + ServerGamesClient::kAccountFile;
        EXPECT_NE(readAll(file).find(token), std::string::npos);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The next start finds the same player again.
    scenario::Game again(start());
    ASSERT_TRUE(waitFor(again, 5, [&] { return service(again)["signedIn"] == true; }));
    EXPECT_EQ(service(again)["server"]["player"], id);
    EXPECT_EQ(server.players(), 1);
}

TEST_F(GamesServer, ALostGameIsOnTheBoardAtItsReplayedScoreBesideTheOtherPlayers) {
    server.addPlayer("Ann", 100000);
    server.addPlayer("Bob", 1);
    scenario::Game game(start());
    ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
    const int score = loseTheGame(game);
    ASSERT_TRUE(waitFor(game, 5, [&] { return server.recordsTaken() == 1; }));
    // The server counts the record before the client has read its answer.
    EXPECT_TRUE(waitFor(game, 5, [&] { return service(game)["server"]["queued"] == 0; }));

    game.play("at 0 tap goHome\n");
    game.wait(1);
    game.play("at 0 tap leaderboard\n");
    ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["server"]["boardState"] == "shown"; }));
    const Json rows = service(game)["server"]["rows"];
    ASSERT_EQ(rows.size(), 3u) << rows;
    EXPECT_EQ(rows[0]["name"], "Ann");
    EXPECT_EQ(rows[1]["me"], true);
    EXPECT_EQ(rows[1]["score"], score);
    EXPECT_EQ(rows[1]["rank"], 2);
    EXPECT_EQ(rows[2]["name"], "Bob");
    EXPECT_TRUE(game.scene().find("entry_2")) << "the player's row is on the screen";
}

TEST_F(GamesServer, ARecordPlayedWhileTheServerIsDownWaitsThroughARestartAndGoesOnce) {
    {
        scenario::Game game(start());
        ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
        server.mode = FakeGamesServer::Mode::down;
        loseTheGame(game);
        game.wait(20);  // several tries, each answered by nothing
        EXPECT_EQ(service(game)["server"]["queued"], 1);
        EXPECT_EQ(server.recordsTaken(), 0);
    }
    // Started again while the server is still down: the saved player signs in, the record still waits.
    scenario::Game game(start());
    ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
    EXPECT_EQ(service(game)["server"]["queued"], 1);
    server.mode = FakeGamesServer::Mode::normal;
    ASSERT_TRUE(waitFor(game, 10, [&] { return service(game)["server"]["queued"] == 0; }));
    EXPECT_EQ(server.recordsTaken(), 1);
    EXPECT_EQ(server.scorePosts(), 1);
}

TEST_F(GamesServer, NonsenseAndLateAnswersKeepTheRecordAndNeverHoldAFrame) {
    for (FakeGamesServer::Mode mode : {FakeGamesServer::Mode::garbage, FakeGamesServer::Mode::slow}) {
        SCOPED_TRACE(int(mode));
        scenario::DataDir folder;
        scenario::Game game(start().in(folder.path()));
        ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
        client().timeout = 0.3;
        server.mode = mode;
        const int before = server.scorePosts();
        loseTheGame(game);
        EXPECT_LT(longestFrame(game, 240), 0.2) << "a frame waited for the server";
        EXPECT_TRUE(waitFor(game, 10, [&] { return server.scorePosts() > before; })) << "the server was reached";
        EXPECT_EQ(service(game)["server"]["queued"], 1) << "an answer that is not one keeps the record";
        server.mode = FakeGamesServer::Mode::normal;
        ASSERT_TRUE(waitFor(game, 60, [&] { return service(game)["server"]["queued"] == 0; }));
    }
    // Each server took its record the first time; what was sent again counted once.
    EXPECT_EQ(server.recordsTaken(), 2);
}

TEST_F(GamesServer, ARecordTheServerRefusesIsDroppedWithALogLine) {
    eng::LogCapture logs;
    scenario::Game game(start());
    ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
    AdMobManager::Instance()->sendRecord("{\"rules\": \"someone else's\"}\n");
    ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["server"]["queued"] == 0; }));
    EXPECT_TRUE(logs.contains("the server refused a record for good, dropped (HTTP 422")) << [&] {
        std::string all;
        for (const auto& l : logs.lines()) all += l + "\n";
        return all;
    }();
    EXPECT_EQ(server.recordsTaken(), 0);
}

// ---------------------------------------------------------------- the daily calendar's board

constexpr const char* kToday = "2027-01-13";
constexpr const char* kTodaysBoard = "daily-2027-01-13";

int dayOf(const char* date) {
    return int(levels::dayNumber(*levels::parseDate(date)));
}

TEST_F(GamesServer, TheCalendarShowsThePlayersRankOnTodaysBoardAndItsTopThree) {
    // Fewer placements rank first, whatever the score (the player's 20 above Dee's 30); yesterday's
    // board is another board.
    server.addDaily(kTodaysBoard, "", "Ann", 14, 900);
    server.addDaily(kTodaysBoard, "", "Bob", 12, 300);
    server.addDaily(kTodaysBoard, "", "Cy", 14, 1200);
    server.addDaily(kTodaysBoard, "", "Dee", 30, 5000);
    server.addDaily("daily-2027-01-12", "", "Eve", 1, 1);
    scenario::Start s = start();
    s.today = dayOf(kToday);
    scenario::Game game(s.on(names::mainScreen));
    ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
    server.addDaily(kTodaysBoard, service(game)["server"]["player"], "", 20, 700);
    game.play("at 0 tap daily\n");
    ASSERT_TRUE(waitFor(game, 5, [&] { return game.dump().value("board", Json())["state"] == "shown"; }));
    const Json board = game.dump()["board"];
    EXPECT_EQ(board["name"], kTodaysBoard);
    EXPECT_EQ(board["rank"], 4);
    EXPECT_EQ(board["message"], "");
    const Json expected = Json::array({
        {{"rank", 1}, {"name", "Bob"}, {"placements", 12}, {"score", 300}, {"me", false}},
        {{"rank", 2}, {"name", "Cy"}, {"placements", 14}, {"score", 1200}, {"me", false}},
        {{"rank", 3}, {"name", "Ann"}, {"placements", 14}, {"score", 900}, {"me", false}},
    });
    EXPECT_EQ(board["rows"], expected);
    for (const char* row : {"entry_1", "entry_2", "entry_3", "rankTxt"}) {
        const eng::Object* o = game.scene().find(row);
        EXPECT_TRUE(o && o->activeInHierarchy()) << row;
    }
    EXPECT_EQ(game.scene().find("rankTxt")->get<eng::Label>()->text, "YOU ARE #4");
}

TEST_F(GamesServer, APlayerWithNoScoreOnTodaysBoardIsToldSo) {
    server.addDaily(kTodaysBoard, "", "Ann", 14, 900);
    scenario::Start s = start();
    s.today = dayOf(kToday);
    scenario::Game game(s.on(names::dailyScreen));
    ASSERT_TRUE(waitFor(game, 5, [&] { return game.dump().value("board", Json())["state"] == "shown"; }));
    const Json board = game.dump()["board"];
    EXPECT_EQ(board["rank"], 0);
    EXPECT_EQ(board["rows"].size(), 1u);
    EXPECT_EQ(game.scene().find("rankTxt")->get<eng::Label>()->text, "NO SCORE OF YOURS YET");
    EXPECT_FALSE(game.scene().find("entry_2")->activeInHierarchy());
}

// Before the player has ever signed in, the heading says how to have the board; signing in brings it.
TEST_F(GamesServer, TodaysBoardBeforeSigningInSaysHowToHaveIt) {
    server.addDaily(kTodaysBoard, "", "Ann", 14, 900);
    scenario::Start s = scenario::Start().in(data.path()).signingInTo(server.url()).desktop();
    s.today = dayOf(kToday);
    scenario::Game game(s.on(names::mainScreen));
    game.play("at 0 tap daily\n");
    game.wait(1);
    EXPECT_EQ(service(game)["signedIn"], false);
    EXPECT_EQ(game.dump()["board"]["state"], "waiting");
    EXPECT_EQ(game.dump()["board"]["message"], "Open RANKS to sign in and see it");
    game.play("at 0 tap goHome\nat 1 tap leaderboard\n");
    ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
    game.play("at 0 tap goHome\nat 1 tap daily\n");
    ASSERT_TRUE(waitFor(game, 5, [&] { return game.dump().value("board", Json())["state"] == "shown"; }));
    EXPECT_EQ(game.dump()["board"]["rows"].size(), 1u);
    EXPECT_EQ(game.dump()["board"]["message"], "");
}

// A record the server takes while the calendar shows (a day won a moment ago, sent late) brings the
// day's board again.
TEST_F(GamesServer, ARecordTakenWhileTheCalendarShowsBringsTodaysBoardAgain) {
    scenario::Start s = start();
    s.today = dayOf(kToday);
    scenario::Game game(s.on(names::dailyScreen));
    ASSERT_TRUE(waitFor(game, 5, [&] { return game.dump().value("board", Json())["state"] == "shown"; }));
    EXPECT_EQ(game.dump()["board"]["rank"], 0);
    server.addDaily(kTodaysBoard, service(game)["server"]["player"], "", 9, 400);
    AdMobManager::Instance()->sendRecord(servertest::playedOn(3, 4).text());
    ASSERT_TRUE(waitFor(game, 5, [&] { return game.dump()["board"]["rank"] == 1; }));
    EXPECT_EQ(game.dump()["board"]["rows"][0]["me"], true);
    EXPECT_EQ(server.recordsTaken(), 1);
}

// Down, late or answering nonsense: the calendar goes on at once and ends with one plain line.
TEST_F(GamesServer, TodaysBoardThatCannotBeHadLeavesOnePlainLineAndNoFrameWaits) {
    for (FakeGamesServer::Mode mode :
         {FakeGamesServer::Mode::down, FakeGamesServer::Mode::garbage, FakeGamesServer::Mode::slow}) {
        SCOPED_TRACE(int(mode));
        server.mode = FakeGamesServer::Mode::normal;
        scenario::DataDir folder;
        scenario::Start s = start().in(folder.path());
        s.today = dayOf(kToday);
        scenario::Game game(s.on(names::mainScreen));
        ASSERT_TRUE(waitFor(game, 5, [&] { return service(game)["signedIn"] == true; }));
        client().timeout = 0.3;
        server.mode = mode;
        game.play("at 0 tap daily\n");
        EXPECT_LT(longestFrame(game, 120), 0.2) << "a frame waited for the server";
        ASSERT_TRUE(waitFor(game, 5, [&] { return game.dump()["board"]["state"] == "unreachable"; }));
        const Json board = game.dump()["board"];
        EXPECT_EQ(board["message"], "Board not reachable");
        EXPECT_EQ(board["rows"], Json::array());
        EXPECT_FALSE(game.scene().find("rankTxt")->activeInHierarchy());
        EXPECT_EQ(game.dump()["screen"], "DAILY");
    }
}

// The same journey against octogrid-server itself: two players made through the API send games they
// played, then the player signs in from the game, loses a game and finds it on the board beside theirs.
TEST(GamesServerEndToEnd, ALostGameIsOnTheServersBoardBesideTwoPlayersMadeWithTheAPI) {
    scenario::DataDir serverData, data;
    test::RealServer server(serverData.path());
    ASSERT_FALSE(server.url().empty()) << "octogrid-server did not start";
    std::vector<std::pair<std::string, int>> others;  // name, score
    for (auto [name, seed] : {std::pair<const char*, uint32_t>{"Ann", 11}, {"Bob", 12}}) {
        scenario::DataDir folder;
        const std::string file = folder.path() + "/game.json";
        int score = 0;
        {
            scenario::Game game(scenario::Start().in(folder.path()).seeded(seed).recording(file).desktop());
            score = GamesServer::loseTheGame(game);
        }
        const auto made = server.call("POST", "/v1/players", nlohmann::json{{"name", name}}.dump());
        ASSERT_EQ(made.status, 201);
        const auto sent = server.call("POST", "/v1/scores", readAll(file), made.body["token"]);
        ASSERT_EQ(sent.status, 200) << sent.body;
        EXPECT_EQ(sent.body["score"], score);
        others.emplace_back(name, score);
    }

    scenario::Game game(
        scenario::Start().in(data.path()).signingInTo(server.url()).save("autoLogin", 1).desktop());
    ASSERT_TRUE(
        GamesServer::waitFor(game, 5, [&] { return GamesServer::service(game)["signedIn"] == true; }));
    const int score = GamesServer::loseTheGame(game);
    ASSERT_TRUE(
        GamesServer::waitFor(game, 10, [&] { return GamesServer::service(game)["server"]["queued"] == 0; }));
    game.play("at 0 tap goHome\n");
    game.wait(1);
    game.play("at 0 tap leaderboard\n");
    ASSERT_TRUE(GamesServer::waitFor(
        game, 5, [&] { return GamesServer::service(game)["server"]["boardState"] == "shown"; }));
    const Json rows = GamesServer::service(game)["server"]["rows"];
    ASSERT_EQ(rows.size(), 3u) << rows;
    std::vector<std::pair<std::string, int>> expected = others;
    expected.emplace_back(GamesServer::service(game)["server"]["name"], score);
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.second > b.second; });
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["rank"], i + 1);
        EXPECT_EQ(rows[i]["name"], expected[i].first);
        EXPECT_EQ(rows[i]["score"], expected[i].second);
    }
}

// A daily game won through the game goes to octogrid-server, which replays it on the day's stage it
// makes again; back on the calendar, the day's board shows the player ranked by their placements
// beside two players whose won games were sent through the API.
TEST(GamesServerEndToEnd, ADailyWinShowsOnTheCalendarsBoardBesideTwoPlayersMadeWithTheAPI) {
    scenario::DataDir serverData, data, records;
    test::RealServer server(serverData.path());
    ASSERT_FALSE(server.url().empty()) << "octogrid-server did not start";
    // The day's stage won by the automatic player from three seeds: two for the others, one for us.
    const levels::Date day{2027, 1, 2};
    const std::string stage = levels::dailyLevelText(day);
    std::vector<rules::Record> won;
    for (uint32_t seed = 1; seed <= 40 && won.size() < 3; ++seed) {
        rules::Record r = servertest::playedOn(seed, 1000, "daily", 20270102, stage);
        if (rules::verify(r, stage).state == "won") won.push_back(std::move(r));
    }
    ASSERT_EQ(won.size(), 3u);
    std::vector<std::pair<std::string, size_t>> others;  // name, placements
    for (size_t i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "Ann" : "Bob";
        const auto made = server.call("POST", "/v1/players", nlohmann::json{{"name", name}}.dump());
        ASSERT_EQ(made.status, 201);
        const auto sent = server.call("POST", "/v1/scores", won[i].text(), made.body["token"]);
        ASSERT_EQ(sent.status, 200) << sent.body;
        others.emplace_back(name, won[i].steps.size());
    }
    const std::string mine = records.path() + "/won.json";
    std::ofstream(mine) << won[2].text();

    scenario::Start start = scenario::Start()
                                .in(data.path())
                                .signingInTo(server.url())
                                .save("autoLogin", 1)
                                .desktop()
                                .replaying(mine);
    start.today = int(levels::dayNumber(day));
    scenario::Game game(start.on(names::mainScreen));
    ASSERT_TRUE(
        GamesServer::waitFor(game, 120, [&] { return game.dump().value("panel", Json())["clear"] == true; }));
    ASSERT_TRUE(
        GamesServer::waitFor(game, 10, [&] { return GamesServer::service(game)["server"]["queued"] == 0; }));
    game.wait(1.5);
    game.play("at 0 tap nextBtn\n");
    ASSERT_TRUE(GamesServer::waitFor(game, 10, [&] {
        const Json d = game.dump();
        return d["screen"] == "DAILY" && d.value("board", Json())["state"] == "shown";
    }));
    const Json board = game.dump()["board"];
    EXPECT_EQ(board["name"], "daily-2027-01-02");
    ASSERT_EQ(board["rows"].size(), 3u) << board;
    std::vector<std::pair<std::string, size_t>> expected = others;
    expected.emplace_back(GamesServer::service(game)["server"]["name"], won[2].steps.size());
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.second < b.second; });
    int myRank = 0;
    for (size_t i = 0; i < 3; ++i) {
        const Json& row = board["rows"][i];
        EXPECT_EQ(row["placements"], expected[i].second) << row;
        if (row["me"] == true) myRank = row["rank"];
    }
    EXPECT_GT(myRank, 0) << "the player's own game is on the board";
    EXPECT_EQ(board["rank"], myRank);
}

TEST(GamesServerURL, OnlyHttpsOrThisMachineIsAGamesServer) {
    const std::pair<const char*, bool> cases[] = {
        {"https://games.example.org", true},
        {"http://127.0.0.1:8787", true},
        {"http://localhost/", true},
        {"http://[::1]:8787", true},
        {"http://example.org", false},
        {"http://127.0.0.1.evil.org", false},
        {"ftp://127.0.0.1", false},
        {"https://", false},
        {"", false},
    };
    for (auto [url, ok] : cases) EXPECT_EQ(ServerGamesClient::acceptableURL(url), ok) << url;
}

}  // namespace
