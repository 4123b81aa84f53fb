// The games service through its API, on SQLite: recorded games reach the boards at the score their
// replay reaches and no other, an edited record is refused with its reason, a resent one counts once,
// the boards rank and reset by the week, a day's board takes only that day's won stage and ranks it by
// placements, and hostile requests get their 4xx.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "game/levelgen/Daily.h"
#include "server/Sql.h"
#include "tests/server/Fixture.h"

namespace servertest {
namespace {

// Played once, on first use, and shared by the tests. The record keeps one id for the whole run,
// so submitting it twice in a test is a resend; a test that needs a second game of the same moves
// takes a copy through withNewId.
const rules::Record& classicGame() {
    static const rules::Record r = playedRecord(3, 80);
    return r;
}

// The id is what makes a record a game of its own to the service. Without a fresh one, a second
// submission is answered as a duplicate for the same player and with 409 for another.
rules::Record withNewId(rules::Record r) {
    r.id = rules::newId();
    return r;
}

// The expected score comes from replaying the steps, not from the score written in the last step.
// No level text is passed, so this suits classic records; a daily one goes through dayScore.
int replayed(const rules::Record& r) {
    return rules::verify(r).game.score;
}

// Today's (kSaturday's) daily stage played by the automatic player on seeds 1 to 40: the games it won
// and the ones it lost.
struct DailyGames {
    // The level text the games were played on. A replay needs it again, which is why it is kept
    // beside the records.
    std::string text;
    std::vector<rules::Record> won, lost;
};
// The day as a year-month-day number, the form a daily record carries in its level. It must name
// the same day as kSaturday and the date given to dailyLevelText below.
constexpr int kToday = 20270102;

// The forty games are played on the first call and then kept for the rest of the run. A game
// counts as won when its replay ends in the state "won"; whatever else it ends in puts it among
// the lost.
const DailyGames& dailyGames() {
    static const DailyGames games = [] {
        DailyGames g;
        const std::string text = g.text = levels::dailyLevelText({2027, 1, 2});
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            // A thousand is a cap on placements: playedOn stops earlier, when the stage is won or
            // lost or the player finds no move.
            rules::Record r = playedOn(seed, 1000, "daily", kToday, text);
            (rules::verify(r, text).state == "won" ? g.won : g.lost).push_back(std::move(r));
        }
        return g;
    }();
    return games;
}

// playedOn writes a step for a placement and for nothing else, so the number of steps is the
// number of placements. A record with a continue in it would be counted one too high.
int placements(const rules::Record& r) {
    return int(r.steps.size());
}

// Replays the whole game at each call, on the day's text, since a stage cannot be replayed without
// its level.
int dayScore(const rules::Record& r) {
    return rules::verify(r, dailyGames().text).game.score;
}

// Every case on SQLite and on PostgreSQL.
class ServiceTest : public ServiceFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // The backend has to be set before the base SetUp, which opens the database by it; the other
    // way round, the PostgreSQL cases would run on the default, SQLite. When there is no cluster
    // the base skips the test and returns with no store or service made, so nothing that uses them
    // may follow here.
    void SetUp() override {
        backend = GetParam();
        ServiceFixture::SetUp();
    }
};
// The parameter itself becomes the end of the test's name, so a backend's name may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, ServiceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(ServiceTest, ARecordedGameIsOnTheBoardsAtItsReplayedScore) {
    const Made ann = player("Ann");
    const rules::Record& game = classicGame();
    // A game worth 0 would let the comparisons below pass with a score that was never worked out.
    ASSERT_GT(replayed(game), 0);
    const Answer a = submit(ann, game);
    ASSERT_EQ(a.status, 200) << a.body;
    // The whole body is compared, so a field too many or too few fails as well as a wrong value.
    EXPECT_EQ(a.body, (Json{{"board", "classic"}, {"score", replayed(game)}, {"rank", 1}, {"duplicate", false}}));

    const Json entry = {{"rank", 1}, {"player", ann.id}, {"name", "Ann"}, {"score", replayed(game)}};
    // One submission of a classic game reaches two boards, the all-time one and the week's, though
    // the answer names just "classic".
    for (const std::string board : {"classic", "classic-week"}) {
        const Answer top = call("GET", "/v1/boards/" + board);
        EXPECT_EQ(top.body, (Json{{"board", board}, {"entries", {entry}}}));
        const Answer around = call("GET", "/v1/boards/" + board + "/around/" + ann.id);
        EXPECT_EQ(around.body["entries"], Json({entry}));
    }
    // A board without entries answers an empty array, not null or a missing field.
    EXPECT_EQ(call("GET", "/v1/boards/stages").body["entries"], Json::array());
}

TEST_P(ServiceTest, AnEditedRecordIsRefusedWithItsReason) {
    const Made ann = player("Ann");
    const rules::Record stage = playedRecord(1, 200, 1);
    // The cases built on this record need it won as it stands; otherwise they would be refused for
    // not being won and not for their own edit.
    ASSERT_EQ(rules::verify(stage, levelFile(1)).state, "won");
    struct Case {
        const char* what;
        rules::Record record;
        // A part of the error text that must appear. The status alone would not show that a record
        // was refused for the edit made to it and not for something else.
        const char* reason;
    };
    std::vector<Case> cases;
    // The copy gets its new id before the change is made, so that the "no id" case can clear it
    // again.
    auto edited = [](rules::Record r, auto change) {
        r.id = rules::newId();
        change(r);
        return r;
    };
    cases.push_back({"a higher score", edited(classicGame(), [](rules::Record& r) { r.steps.back().score += 100; }),
                     "the rules give"});
    // Adding 3 modulo 8 keeps x on the board and always changes it: 6 becomes 1. The expected
    // reason stops at "step " because what the replay objects to depends on the board at that
    // move.
    cases.push_back({"one move elsewhere", edited(classicGame(), [](rules::Record& r) {
                         r.steps[5].x = (r.steps[5].x + 3) % 8;
                     }), "step "});
    cases.push_back({"another level digest",
                     edited(stage, [](rules::Record& r) { r.levelDigest = "0123456789abcdef"; }),
                     "is not the one it was played on"});
    // The record names the rules it was made by, and a name that differs is refused even though
    // the moves are unchanged.
    cases.push_back({"other rules", edited(classicGame(), [](rules::Record& r) { r.rules = "1-0000000000000000"; }),
                     "made by other rules"});
    cases.push_back({"a continue not on offer",
                     edited(classicGame(), [](rules::Record& r) { r.steps.push_back({rules::Step::resume}); }),
                     "a continue that is not on offer"});
    cases.push_back({"no id", edited(classicGame(), [](rules::Record& r) { r.id.clear(); }), "the record has no id"});
    // playedOn stops at the placement that wins, so the last step is the winning one; without it
    // the replay ends with missions still open.
    cases.push_back({"a stage not won", edited(stage, [](rules::Record& r) { r.steps.pop_back(); }),
                     "the stage was not won"});
    cases.push_back({"a stage that does not exist", edited(stage, [](rules::Record& r) { r.level = 999; }),
                     "there is no stage 999"});
    for (const Case& c : cases) {
        const Answer a = submit(ann, c.record);
        EXPECT_EQ(a.status, 422) << c.what << ": " << a.body;
        EXPECT_NE(a.body.value("error", "").find(c.reason), std::string::npos) << c.what << ": " << a.body;
    }
    // A refused record must leave no trace on either board, whichever check turned it down.
    EXPECT_EQ(call("GET", "/v1/boards/classic").body["entries"], Json::array());
    EXPECT_EQ(call("GET", "/v1/boards/stages").body["entries"], Json::array());

    // The same record as played is taken: the stage's number is its score.
    const Answer won = submit(ann, stage);
    // The edited copies had ids of their own, so the record as played is new to the service here
    // and "duplicate" is false.
    EXPECT_EQ(won.body, (Json{{"board", "stages"}, {"score", 1}, {"rank", 1}, {"duplicate", false}}));
}

TEST_P(ServiceTest, AWonDailyGameIsOnItsDaysBoardAndRefusedForAnotherDay) {
    const Made ann = player("Ann");
    // Both lists are read with front() below, which is undefined on an empty vector. A change to
    // the generator or the automatic player could empty either one, so this is checked first.
    ASSERT_FALSE(dailyGames().won.empty());
    ASSERT_FALSE(dailyGames().lost.empty());
    const rules::Record& game = dailyGames().won.front();
    const int score = dayScore(game);

    // Posted as yesterday's, it meets yesterday's stage made again, which it was not played on.
    rules::Record yesterday = withNewId(game);
    // Only the level is changed. The digest still belongs to the text of 2 January, and that
    // mismatch is what gets the record refused.
    yesterday.level = 20270101;
    const Answer refused = submit(ann, yesterday);
    EXPECT_EQ(refused.status, 422);
    EXPECT_NE(refused.body.value("error", "").find("is not the one it was played on"), std::string::npos)
        << refused.body;
    EXPECT_EQ(call("GET", "/v1/boards/daily-2027-01-01").body["entries"], Json::array());

    struct Case {
        const char* what;
        rules::Record record;
        const char* reason;
    };
    // Each copy has its own id and one thing wrong with it: a 30 February in the first, ten points
    // too many on the last step in the second.
    rules::Record noSuchDay = withNewId(game), edited = withNewId(game);
    noSuchDay.level = 20270230;
    edited.steps.back().score += 10;
    const Case cases[] = {
        {"a lost game", withNewId(dailyGames().lost.front()), "the stage was not won"},
        {"no such day", noSuchDay, "there is no daily stage 20270230"},
        {"an edited score", edited, "the rules give"},
    };
    for (const Case& c : cases) {
        const Answer a = submit(ann, c.record);
        EXPECT_EQ(a.status, 422) << c.what << ": " << a.body;
        EXPECT_NE(a.body.value("error", "").find(c.reason), std::string::npos) << c.what << ": " << a.body;
    }

    const Answer a = submit(ann, game);
    // A daily answer carries the number of placements beside the score, since that board ranks by
    // placements first.
    EXPECT_EQ(a.body, (Json{{"board", "daily-2027-01-02"}, {"score", score}, {"placements", placements(game)},
                            {"rank", 1}, {"duplicate", false}}));
    // The resend must repeat the first answer in full, rank and placements included, with nothing
    // but the duplicate flag changed.
    Json again = a.body;
    again["duplicate"] = true;
    EXPECT_EQ(submit(ann, game).body, again);

    const Json entry = {{"rank", 1}, {"player", ann.id}, {"name", "Ann"}, {"score", score},
                        {"placements", placements(game)}};
    EXPECT_EQ(call("GET", "/v1/boards/daily-2027-01-02").body,
              (Json{{"board", "daily-2027-01-02"}, {"entries", {entry}}}));
    EXPECT_EQ(call("GET", "/v1/boards/daily-2027-01-02/around/" + ann.id).body["entries"], Json({entry}));
    // A day's game is on no other board.
    for (const std::string board : {"classic", "classic-week", "stages", "daily-2027-01-01"})
        EXPECT_EQ(call("GET", "/v1/boards/" + board).body["entries"], Json::array()) << board;
}

TEST_P(ServiceTest, ADaysBoardRanksFewestPlacementsThenHigherScoreThenWhoWasFirst) {
    // Two won games where the one with fewer placements scored less, and two with the same placements
    // and different scores: each order is seen on its own.
    std::vector<rules::Record> won = dailyGames().won;
    // The score is negated so that one ascending comparison puts fewer placements first and, among
    // equals, the higher score: (30, -400) comes before (30, -350).
    std::sort(won.begin(), won.end(), [](const rules::Record& a, const rules::Record& b) {
        return std::pair(placements(a), -dayScore(a)) < std::pair(placements(b), -dayScore(b));
    });
    const rules::Record *fewer = nullptr, *more = nullptr, *tieHigh = nullptr, *tieLow = nullptr;
    // The sort leaves placements(won[i]) no greater than placements(won[j]) for i before j, so
    // looking forward from i finds both kinds of pair. The first pair of each kind is kept.
    for (size_t i = 0; i < won.size(); ++i)
        for (size_t j = i + 1; j < won.size(); ++j) {
            // A pair where the two rules disagree: a board that ranked by score alone would put
            // these two the other way round.
            if (placements(won[i]) < placements(won[j]) && dayScore(won[i]) < dayScore(won[j]) && !fewer)
                fewer = &won[i], more = &won[j];
            // Same placements, different scores: here the score alone decides the order.
            if (placements(won[i]) == placements(won[j]) && dayScore(won[i]) > dayScore(won[j]) && !tieHigh)
                tieHigh = &won[i], tieLow = &won[j];
        }
    // "more" and "tieLow" are set together with these two, so checking one of each pair covers all
    // four. They point into the local copy "won", which must not change from here on.
    ASSERT_TRUE(fewer && tieHigh) << "the day's won games have no such pairs";

    const Made ann = player("Ann"), bob = player("Bob"), cat = player("Cat"), dan = player("Dan");
    // Submitted worst first, so that no order is only who came first; Dan repeats Cat's game later.
    submit(ann, withNewId(*more));
    // The clock moves a microsecond between submissions, so that no two entries share a moment and
    // the first-come rule has something to decide by.
    now += 1;
    submit(bob, withNewId(*fewer));
    now += 1;
    submit(cat, withNewId(*tieLow));
    now += 1;
    submit(dan, withNewId(*tieLow));
    now += 1;
    submit(ann, withNewId(*tieHigh));  // Ann's better game replaces her first
    now += 1;
    // A worse game later does not replace a better one.
    submit(bob, withNewId(*more));

    // A strict order: of two games with the same placements and score, neither is ahead. The
    // stable sort below relies on that to leave ties in the order given.
    auto ahead = [](const rules::Record* a, const rules::Record* b) {
        return std::pair(placements(*a), -dayScore(*a)) < std::pair(placements(*b), -dayScore(*b));
    };
    // In the order they first reached their entry; a stable sort keeps that among equals.
    std::vector<std::pair<std::string, const rules::Record*>> expected = {
        {"Ann", ahead(tieHigh, more) ? tieHigh : more}, {"Bob", fewer}, {"Cat", tieLow}, {"Dan", tieLow}};
    // If the later game replaced Ann's first, she reached her entry after Cat and Dan, so she goes
    // to the back before the sort: Ann, Bob, Cat, Dan becomes Bob, Cat, Dan, Ann. If she kept her
    // first game, she stays in front.
    if (expected[0].second == tieHigh) std::rotate(expected.begin(), expected.begin() + 1, expected.end());
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const auto& a, const auto& b) { return ahead(a.second, b.second); });
    std::vector<std::string> names;
    const Answer top = call("GET", "/v1/boards/daily-2027-01-02");
    for (const Json& e : top.body["entries"]) {
        names.push_back(e["name"]);
        // After the push, the size of "names" is this entry's place counted from 1. The clamp
        // keeps the index inside "expected" should the board return more entries than players; the
        // comparison of names below then reports it.
        const rules::Record* r = expected[std::min(names.size(), expected.size()) - 1].second;
        EXPECT_EQ(e["placements"], placements(*r)) << e;
        EXPECT_EQ(e["score"], dayScore(*r)) << e;
    }
    std::vector<std::string> expectedNames;
    for (const auto& e : expected) expectedNames.push_back(e.first);
    EXPECT_EQ(names, expectedNames);

    // Dan ties with Cat and came later, so one entry follows Cat's.
    const long at = std::find(expectedNames.begin(), expectedNames.end(), "Cat") - expectedNames.begin();
    // count=1 asks for one entry on either side of Cat.
    const Json around = call("GET", "/v1/boards/daily-2027-01-02/around/" + cat.id + "?count=1").body["entries"];
    std::vector<std::string> aroundNames;
    for (const Json& e : around) aroundNames.push_back(e["name"]);
    // The lower bound is clamped for the case where Cat leads the board. With Cat at index 2 the
    // range is 1 up to but not including 4: the entry before, Cat and Dan.
    EXPECT_EQ(aroundNames, std::vector<std::string>(expectedNames.begin() + std::max(0L, at - 1),
                                                    expectedNames.begin() + at + 2));
}

TEST_P(ServiceTest, AResentRecordCountsOnce) {
    const Made ann = player("Ann"), bob = player("Bob");
    const rules::Record& game = classicGame();
    const Answer first = submit(ann, game);
    ASSERT_EQ(first.status, 200);
    const Answer again = submit(ann, game);
    Json expected = first.body;
    expected["duplicate"] = true;
    // The resend is answered with the rank and score of the first time, not refused.
    EXPECT_EQ(again.body, expected);
    // Another player cannot claim the game either.
    EXPECT_EQ(submit(bob, game).status, 409);
    const Answer top = call("GET", "/v1/boards/classic");
    ASSERT_EQ(top.body["entries"].size(), 1u);
    EXPECT_EQ(top.body["entries"][0]["player"], ann.id);
}

TEST_P(ServiceTest, BoardsRankByScoreThenByWhoReachedItFirst) {
    const rules::Record shorter = playedRecord(3, 40), longer = classicGame();
    // The orders below mean something only if the 80-placement game really outscores the
    // 40-placement one of the same seed.
    ASSERT_LT(replayed(shorter), replayed(longer));
    const Made ann = player("Ann"), bob = player("Bob"), cat = player("Cat"), dan = player("Dan");
    // Bob and Cat tie; Bob was first. Dan's better game later replaces his first.
    submit(dan, withNewId(shorter));
    now += 1;
    submit(bob, withNewId(longer));
    now += 1;
    submit(cat, withNewId(longer));
    now += 1;
    submit(ann, withNewId(shorter));
    now += 1;
    const Answer better = submit(dan, withNewId(longer));
    // Dan now has the same score as Bob and Cat but reached it last, so he is third. His entry's
    // time is that of the better game, not of his first, which came before both of theirs.
    EXPECT_EQ(better.body["rank"], 3);
    // A lower score later does not replace a higher one.
    EXPECT_EQ(submit(dan, withNewId(shorter)).body["rank"], 3);

    // Four players have entries; the limit cuts off Ann, who is last.
    const Answer top = call("GET", "/v1/boards/classic?limit=3");
    std::vector<std::string> order;
    for (const Json& e : top.body["entries"]) order.push_back(e["name"]);
    EXPECT_EQ(order, (std::vector<std::string>{"Bob", "Cat", "Dan"}));

    const Answer around = call("GET", "/v1/boards/classic/around/" + cat.id + "?count=1");
    std::vector<std::pair<int, std::string>> ranks;
    for (const Json& e : around.body["entries"]) ranks.emplace_back(e["rank"], e["name"]);
    EXPECT_EQ(ranks, (std::vector<std::pair<int, std::string>>{{1, "Bob"}, {2, "Cat"}, {3, "Dan"}}));
    const Answer last = call("GET", "/v1/boards/classic/around/" + ann.id);
    // With no count given, the window reaches at least the three entries above Ann, so the whole
    // board comes back.
    ASSERT_EQ(last.body["entries"].size(), 4u);
    EXPECT_EQ(last.body["entries"][3]["rank"], 4);
    EXPECT_EQ(last.body["entries"][3]["score"], replayed(shorter));
    // Someone with no entry, or no such player: no entries.
    EXPECT_EQ(call("GET", "/v1/boards/stages/around/" + ann.id).body["entries"], Json::array());
    EXPECT_EQ(call("GET", "/v1/boards/classic/around/p_00000000000000000000000000000000").body["entries"],
              Json::array());
}

TEST_P(ServiceTest, TheWeekBoardStartsAgainOnMondayAndKeepsTheOldWeeks) {
    const Made ann = player("Ann"), bob = player("Bob");
    // Saturday noon plus a day is Sunday noon, plus twelve hours is Monday midnight, minus one
    // microsecond is the last moment of the old week.
    now = kSaturday + kDay + 12LL * 3600 * 1000000 - 1;  // Sunday 3 January, 23:59:59.999999
    ASSERT_EQ(submit(ann, classicGame()).status, 200);
    now += 1;  // Monday 4 January, 00:00
    // Nothing was submitted in between: the clock passing midnight is enough to make the week's
    // board empty.
    const Answer sunday = call("GET", "/v1/boards/classic-week");
    EXPECT_EQ(sunday.body["entries"], Json::array());
    submit(bob, withNewId(playedRecord(3, 40)));
    auto names = [&](const std::string& target) {
        std::vector<std::string> out;
        const Answer a = call("GET", target);
        for (const Json& e : a.body["entries"]) out.push_back(e["name"]);
        return out;
    };
    EXPECT_EQ(names("/v1/boards/classic-week"), std::vector<std::string>{"Bob"});
    EXPECT_EQ(names("/v1/boards/classic-week?week=2027-01-04"), std::vector<std::string>{"Bob"});
    // Ann's entry is still there when its week is asked for by that week's Monday, which lies in
    // the old year.
    EXPECT_EQ(names("/v1/boards/classic-week?week=2026-12-28"), std::vector<std::string>{"Ann"});
    // The all-time board takes no notice of weeks and holds both, the higher score first.
    EXPECT_EQ(names("/v1/boards/classic"), (std::vector<std::string>{"Ann", "Bob"}));

    // The second is Saturday noon plus two days less twelve hours, exactly the start of 4 January,
    // which must already count as the new week. The last falls in a week that began before 1970,
    // so the start of the week is a negative time and the arithmetic must round down, not towards
    // zero.
    const std::pair<int64_t, const char*> weeks[] = {
        {kSaturday, "2026-12-28"},                        // across the new year
        {kSaturday + 2 * kDay - 12LL * 3600 * 1000000, "2027-01-04"},  // Monday 00:00 itself
        {0, "1969-12-29"},                                // 1970 began on a Thursday
    };
    for (const auto& [at, monday] : weeks) EXPECT_EQ(server::weekOf(at), monday) << at;
}

TEST_P(ServiceTest, TokensNameTheirPlayerAndAreReplacedOnlyWithTheOldOne) {
    const Made ann = player("Ann"), bob = player("Bob");
    EXPECT_EQ(call("GET", "/v1/players/me", "", ann.token).body, (Json{{"id", ann.id}, {"name", "Ann"}}));
    // No token at all is 401, while a good token of someone else, in the next line, is 403.
    EXPECT_EQ(call("POST", "/v1/players/" + ann.id + "/token").status, 401);
    EXPECT_EQ(call("POST", "/v1/players/" + ann.id + "/token", "", bob.token).status, 403);
    const Answer renewed = call("POST", "/v1/players/" + ann.id + "/token", "", ann.token);
    ASSERT_EQ(renewed.status, 200);
    const std::string token = renewed.body["token"];
    EXPECT_EQ(token.size(), 64u);
    // The old token stops working as soon as the new one is given out; the two are never valid
    // together.
    EXPECT_EQ(call("GET", "/v1/players/me", "", ann.token).status, 401);
    EXPECT_EQ(call("GET", "/v1/players/me", "", token).body["id"], ann.id);
    // The database holds the token's hash, never the token.
    if (backend != "sqlite") return;
    // Must be the path that the fixture's database() builds for SQLite.
    const std::string db = dir.path() + "/scores.db";
    std::ifstream file(db, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // In write-ahead mode SQLite leaves recent writes in this side file until a checkpoint, so
    // looking in the main file alone could miss them. If the file is not there, the stream fails
    // and the string stays empty.
    std::ifstream wal(db + "-wal", std::ios::binary);
    const std::string walBytes((std::istreambuf_iterator<char>(wal)), {});
    EXPECT_EQ((bytes + walBytes).find(token), std::string::npos);
    // Bob's token was never replaced, so this covers a token made with its player as well as a
    // renewed one.
    EXPECT_EQ((bytes + walBytes).find(bob.token), std::string::npos);
}

TEST_P(ServiceTest, NamesAreTrimmedAndChecked) {
    // What is sent and what must be kept of it: outer spaces go, letters beyond ASCII stay, and 24
    // characters are still allowed.
    const std::pair<std::string, std::string> taken[] = {
        {"  Ann  ", "Ann"}, {"Zoë Ünal", "Zoë Ünal"}, {std::string(24, 'x'), std::string(24, 'x')},
        {"名前", "名前"}};
    for (const auto& [sent, kept] : taken) {
        const Answer a = call("POST", "/v1/players", Json{{"name", sent}}.dump());
        EXPECT_EQ(a.status, 201) << sent;
        EXPECT_EQ(a.body.value("name", ""), kept);
    }
    // 25 characters is one over the limit. A name of spaces alone is empty once trimmed. The
    // others hold control characters, invisible direction marks or bytes that are not valid UTF-8.
    const std::string refused[] = {"", "   ", std::string(25, 'x'), "Ann\nBob", "A\tB", "Ann\x7f",
                                   "Ann\u202eboB",  // right-to-left override
                                   "Ann\u2066x",    // isolate
                                   "Ann\xc2\x85",   // C1 next line
                                   "\xc0\xaf",      // overlong '/'
                                   "Ann\xed\xa0\x80"};  // a surrogate
    for (const std::string& name : refused) {
        // Some of these are not UTF-8, which the JSON writer would refuse: the body is written by hand.
        const Answer a = call("POST", "/v1/players", "{\"name\": \"" + name + "\"}");
        EXPECT_EQ(a.status, 400) << name;
    }
}

TEST_P(ServiceTest, AchievementsOnlyRise) {
    const Made ann = player("Ann");
    const Answer none = call("GET", "/v1/achievements", "", ann.token);
    // A player who has reported nothing still gets the full list of five, each at 0.
    ASSERT_EQ(none.body["achievements"].size(), 5u);
    for (const Json& a : none.body["achievements"]) EXPECT_EQ(a["percent"], 0.0);
    call("POST", "/v1/achievements", R"({"id":"achievement_score_1000","percent":60})", ann.token);
    // A lower percentage is not an error: the request is answered with the list, in which the 60
    // from before still stands.
    const Answer lower =
        call("POST", "/v1/achievements", R"({"id":"achievement_score_1000","percent":20.5})", ann.token);
    // The list has a fixed order, with score_500 at index 0 and score_1000 at index 1; both places
    // are used below.
    EXPECT_EQ(lower.body["achievements"][1], (Json{{"id", "achievement_score_1000"}, {"percent", 60.0}}));
    const Answer full = call("POST", "/v1/achievements", R"({"id":"achievement_score_500","percent":100})", ann.token);
    EXPECT_EQ(full.body["achievements"][0]["percent"], 100.0);
    // In turn: an id that is not in the list, no percent, one above 100 and one below 0.
    for (const char* body : {R"({"id":"achievement_score_9000","percent":10})", R"({"id":"achievement_score_500"})",
                             R"({"id":"achievement_score_500","percent":101})", R"({"id":"achievement_score_500","percent":-1})"})
        EXPECT_EQ(call("POST", "/v1/achievements", body, ann.token).status, 400) << body;
    EXPECT_EQ(call("GET", "/v1/achievements").status, 401);
}

TEST_P(ServiceTest, HostileRequestsGetTheir4xx) {
    const Made ann = player("Ann");
    // As long as a real token, but belonging to nobody, so it must fail at the lookup and not for
    // its form.
    const std::string other = std::string(64, 'a');
    struct Case {
        const char* method;
        std::string target, body, token;
        int status;
    };
    // The limits 0 and 101 lie just outside the allowed range. Of the weeks, 2027-01-05 is a real
    // date but a Tuesday, and a week is named by its Monday; 2027-02-30 is no date at all.
    const Case cases[] = {
        {"GET", "/", "", "", 404},
        {"GET", "/v2/health", "", "", 404},
        {"GET", "/v1/health/", "", "", 404},
        {"GET", "/v1/../v1/health", "", "", 404},
        {"GET", "/v1/boards/daily-2027-02-30", "", "", 404},
        {"GET", "/v1/boards/daily-2027-1-2", "", "", 404},
        {"GET", "/v1/boards/daily-", "", "", 404},
        {"GET", "/v1/boards/classic;DROP TABLE entries", "", "", 404},
        {"GET", "/v1/boards/classic\xff\xff-week", "", "", 404},  // quoted in the reason, not UTF-8
        {"DELETE", "/v1/boards/classic", "", "", 405},
        {"GET", "/v1/players", "", "", 405},
        {"PUT", "/v1/achievements", "", ann.token, 405},
        {"POST", "/v1/players", "{\"name\": ", "", 400},
        {"POST", "/v1/players", "[\"Ann\"]", "", 400},
        {"POST", "/v1/players", "{\"name\": 7}", "", 400},
        {"POST", "/v1/achievements", "nope", ann.token, 400},
        {"POST", "/v1/scores", "not a record", ann.token, 400},
        {"POST", "/v1/scores", classicGame().text(), "", 401},
        {"POST", "/v1/scores", classicGame().text(), other, 401},
        {"POST", "/v1/scores", classicGame().text(), "' OR 1=1 --", 401},
        {"GET", "/v1/boards/classic?limit=0", "", "", 400},
        {"GET", "/v1/boards/classic?limit=101", "", "", 400},
        {"GET", "/v1/boards/classic?limit=1e9", "", "", 400},
        {"GET", "/v1/boards/classic?limit=-5", "", "", 400},
        {"GET", "/v1/boards/classic/around/" + ann.id + "?count=26", "", "", 400},
        {"GET", "/v1/boards/classic/around/p_' OR ''='", "", "", 400},
        {"GET", "/v1/boards/classic-week?week=2027-01-05", "", "", 400},
        {"GET", "/v1/boards/classic-week?week=2027-02-30", "", "", 400},
        {"GET", "/v1/boards/classic-week?week=yesterday", "", "", 400},
    };
    for (const Case& c : cases) {
        const Answer a = call(c.method, c.target, c.body, c.token);
        EXPECT_EQ(a.status, c.status) << c.method << " " << c.target;
        // A refusal still has a JSON body with an "error" in it, for unknown paths and wrong
        // methods as well.
        EXPECT_TRUE(a.body.contains("error")) << c.method << " " << c.target;
    }
    EXPECT_EQ(call("DELETE", "/v1/boards/classic").allow, "GET");
    // After all of the above the service still answers an ordinary request.
    EXPECT_EQ(call("GET", "/v1/health").status, 200);
}

// Two servers on one database, each answering the tops it read a short while: a score stored through
// one shows on its own tops at once and on the other's soon after.
TEST_P(ServiceTest, AScoreShowsOnItsOwnServersTopsAtOnceAndOnAnothersSoonAfter) {
    // A store of its own on the same database: the two servers share the stored rows, but nothing
    // that either holds in memory.
    const std::unique_ptr<server::Store> otherStore = server::openStore(url);
    server::Options o;
    o.maps = mapsDir();
    o.rate = rate;
    o.burst = burst;
    o.now = [this] { return now.load(); };
    // Kept short so that the test need not wait long for the other server's tops to run out.
    o.topLife = std::chrono::milliseconds(200);
    server::Service other(*otherStore, o);
    // call() reaches the fixture's service alone, so this sends the request to whichever server it
    // is given.
    auto names = [](server::Service& s, const std::string& board) {
        std::vector<std::string> out;
        const Json a = Json::parse(s.handle({"GET", "/v1/boards/" + board, "", "", "127.0.0.1"}).body);
        for (const Json& e : a["entries"]) out.push_back(e["name"]);
        return out;
    };
    const std::vector<std::string> boards = {"classic", "classic-week"};
    // These first reads leave both servers holding an empty top for each board. Without them the
    // other server would read the database afresh below, and the delay would not be tested.
    for (const std::string& board : boards) {
        EXPECT_TRUE(names(*service, board).empty());
        EXPECT_TRUE(names(other, board).empty());
    }
    ASSERT_EQ(submit(player("Ann"), withNewId(playedRecord(3, 40))).status, 200);
    for (const std::string& board : boards) {
        EXPECT_EQ(names(*service, board), std::vector<std::string>{"Ann"}) << board;
        // The wait is in real time, as the test's own clock stands still here. Ten seconds is the
        // bound for a failing run; a good one leaves the loop soon after the 200 ms.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (names(other, board).empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(names(other, board), std::vector<std::string>{"Ann"}) << board;
    }
    const Json bob = Json::parse(other.handle({"POST", "/v1/players", "", R"({"name":"Bob"})", "127.0.0.1"}).body);
    // The same check the other way round: this server took the score itself, so its tops are read
    // at once, with no waiting loop.
    const server::Response sent = other.handle(
        {"POST", "/v1/scores", "Bearer " + bob["token"].get<std::string>(), classicGame().text(), "127.0.0.1"});
    ASSERT_EQ(sent.status, 200) << sent.body;
    for (const std::string& board : boards)
        EXPECT_EQ(names(other, board), (std::vector<std::string>{"Bob", "Ann"})) << board;
}

// Ranks straight from the store, on scores either side of the borders of the count cells of the
// levels (each 4 bits wider than the one below), ties among them, and a day's key in the high bits.
TEST_P(ServiceTest, RanksHoldEitherSideOfEveryBorderOfTheCountCells) {
    struct Held {
        std::string id;
        // An "at" of 0 means nothing sent yet, which is why the test's clock starts at 1.
        int64_t score = 0, at = 0;
    };
    std::vector<Held> held;
    int64_t at = 1;
    // Keeps the test's own idea of the board by the store's rule: a higher score replaces both the
    // score and its time, an equal or lower one changes neither. The check on "at" lets a first
    // score of 0 count.
    auto send = [&](Held& h, int64_t score) {
        store->submit({rules::newId(), h.id, {"classic"}, score, at});
        if (score > h.score || h.at == 0) h.score = score, h.at = at;
        ++at;
    };
    // With cells 4 bits wider at each level the borders lie at powers of 16, so 15, 16 and 17, 255
    // and 256, 4095 and 4096 and so on stand on either side of one. 300 and 2^56 + 3 come twice,
    // as ties.
    const int64_t scores[] = {0, 1, 15, 16, 17, 255, 256, 300, 300, 4095, 4096, 65535, 65536, 65537,
                              (1 << 24) - 1, 1 << 24, (int64_t(1) << 32) + 5, (int64_t(1) << 56) + 3,
                              (int64_t(1) << 56) + 3, (int64_t(1) << 62) + 7};
    for (int64_t score : scores) {
        char id[40];
        // Thirty-two hex digits, numbered from 1, in the form of a real player's id.
        std::snprintf(id, sizeof id, "p_%032zx", held.size() + 1);
        ASSERT_TRUE(store->createPlayer(id, "P" + std::to_string(held.size()), id, 0));
        held.push_back({id});
        send(held.back(), score);
    }
    // Rises across the borders of five levels, within a cell to a tie with someone who was there
    // first, to a tie from the bottom, and a lower score, which is not taken.
    send(held[5], 70000);
    // From 65535 to 65540, across 65536, which is 16 to the fourth power. It passes the holders of
    // 65536 and 65537 without tying with either.
    send(held[11], 65540);
    // From 16 to 17, where held[4] already stands; having come later, held[3] ranks below it.
    send(held[3], 17);
    // From the lowest score to 300, which two players hold already, so it is the third of them.
    send(held[0], 300);
    // held[4] keeps its 17 and the time it reached it, so it stays ahead of held[3].
    send(held[4], 10);

    std::vector<Held> order = held;
    // The negated score puts the highest first, and the earlier time wins among equals. Times are
    // unique here, so there is exactly one right order.
    std::sort(order.begin(), order.end(),
              [](const Held& a, const Held& b) { return std::pair(-a.score, a.at) < std::pair(-b.score, b.at); });
    std::vector<std::string> top;
    for (const server::Entry& e : store->top("classic", 100)) top.push_back(e.player);
    std::vector<std::string> expected;
    for (const Held& h : order) expected.push_back(h.id);
    EXPECT_EQ(top, expected);
    for (size_t i = 0; i < order.size(); ++i) {
        std::vector<std::pair<int64_t, std::string>> got, want;
        for (const server::Entry& e : store->around("classic", order[i].id, 2)) got.emplace_back(e.rank, e.player);
        // Up to two entries on either side, cut off at the ends of the board. The test on i comes
        // before the subtraction because size_t would wrap below 0. For i = 0 this expects ranks 1
        // to 3, and for the last of the twenty, ranks 18 to 20.
        for (size_t j = i >= 2 ? i - 2 : 0; j < std::min(order.size(), i + 3); ++j)
            want.emplace_back(int64_t(j) + 1, order[j].id);
        EXPECT_EQ(got, want) << "score " << order[i].score;
    }
}

// A database kept by an earlier server has its entries but none of the counts ranks are summed from.
TEST_P(ServiceTest, ADatabaseOfAnEarlierServerHasItsCountsMadeAtStart) {
    const int64_t scores[] = {10, 300, 70000};
    std::vector<std::string> ids;
    for (int64_t score : scores) {
        const std::string id = "p_" + std::string(31, '0') + std::to_string(ids.size());
        store->createPlayer(id, id, id, 0);
        store->submit({rules::newId(), id, {"classic"}, score, int64_t(ids.size())});
        ids.push_back(id);
    }
    // The store is closed before its tables are changed underneath it, and the block below closes
    // its own connection before the store is opened again.
    store.reset();
    {
        // rfind with position 0 asks whether the address starts with "sqlite:", and substr(7)
        // takes those seven characters off to leave the path.
        const std::unique_ptr<server::Database> db = url.rfind("sqlite:", 0) == 0
                                                         ? server::sqliteDatabase(url.substr(7))
                                                         : server::postgresDatabase(url);
        const std::unique_ptr<server::Connection> c = db->connect();
        // The entries stay while the counts go, so until the counts are made again from the
        // entries no rank could be right.
        c->run("DELETE FROM rank_counts");
        c->run("CREATE TABLE score_counts (board TEXT NOT NULL, score BIGINT NOT NULL, n BIGINT NOT NULL)");
    }
    store = server::openStore(url);
    const std::string late = "p_" + std::string(31, '0') + "9";
    store->createPlayer(late, late, late, 0);
    // A score between the 300 and the 70000, stored after the reopening: the ranks below hold only
    // if the new entry is added to counts that were fully rebuilt.
    store->submit({rules::newId(), late, {"classic"}, 500, 9});
    const std::pair<std::string, int64_t> ranks[] = {{ids[2], 1}, {late, 2}, {ids[1], 3}, {ids[0], 4}};
    for (const auto& [id, rank] : ranks) {
        // A window of 0 returns the player's own entry alone, with its rank.
        const std::vector<server::Entry> mine = store->around("classic", id, 0);
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_EQ(mine[0].rank, rank) << id;
    }
}

// Many requests at once on a store of two connections: each waits its turn and has its answer.
TEST_P(ServiceTest, RequestsBeyondTheConnectionsWaitTheirTurn) {
    // Two connections for the eight reading threads below, so most of them are waiting at any
    // moment.
    const std::unique_ptr<server::Store> narrow = server::openStore(url, 2);
    const std::string id = "p_" + std::string(32, '1');
    narrow->createPlayer(id, "Ann", id, 0);
    narrow->submit({rules::newId(), id, {"classic"}, 700, 1});
    std::atomic<int> right{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                const std::vector<server::Entry> mine = narrow->around("classic", id, 2);
                // The threads only count right answers, and the test's own thread judges the
                // total. A wrong or empty answer shows as a number below 160.
                if (mine.size() == 1 && mine[0].rank == 1 && mine[0].score == 700) ++right;
            }
        });
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(right.load(), 8 * 20);
}

// Each entry on the board in the order of the top, every rank summed from the counts its place there;
// the entries' players and scores in that order.
std::vector<std::pair<std::string, int64_t>> rankedInOrder(server::Store& store, const std::string& board) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const server::Entry& e : store.top(board, server::Store::kMostTop)) {
        // The rank comes from a second query, independent of the order in which top() listed the
        // entries, so the two ways of placing an entry are checked against each other.
        const std::vector<server::Entry> mine = store.around(board, e.player, 0);
        EXPECT_EQ(mine.size(), 1u) << e.player;
        // EXPECT_EQ reports but does not return, so an empty answer must be kept away from
        // mine[0].
        if (!mine.empty()) {
            EXPECT_EQ(mine[0].rank, int64_t(out.size()) + 1) << board << " " << e.player;
        }
        out.emplace_back(e.player, e.score);
    }
    return out;
}

// Pads the number to 32 hex digits, so 12 ends in "c". The text takes 34 characters and its
// closing zero, within the 40.
std::string playerId(int n) {
    char id[40];
    std::snprintf(id, sizeof id, "p_%032x", n);
    return id;
}

// Writers on two servers of one database at once (on PostgreSQL, several batches in flight on each):
// players on two boards rising, tying and falling back across the borders of the count cells, each
// record sent twice at the same time, once to each server. Every record is stored once, each entry
// holds its player's best, and every rank is its place in the board's order.
TEST_P(ServiceTest, BatchesInFlightAtOnceStoreEachRecordOnceAndKeepEveryRank) {
    const std::unique_ptr<server::Store> other = server::openStore(url);
    server::Store* stores[] = {store.get(), other.get()};
    // Four pairs of writers with forty records each: 160 records, sent 320 times in all.
    constexpr int kPlayers = 12, kPairs = 4, kEach = 40;
    for (int i = 1; i <= kPlayers; ++i) ASSERT_TRUE(store->createPlayer(playerId(i), "P" + std::to_string(i), playerId(i), 0));
    std::vector<std::vector<server::Submission>> sent(kPairs);
    std::map<std::string, int64_t> best;
    // A fixed seed, used through plain remainders and not a library distribution, so the same
    // records are made on each run and with each standard library.
    std::mt19937 random(7);
    for (int k = 0; k < kPairs; ++k)
        for (int i = 0; i < kEach; ++i) {
            const std::string who = playerId(1 + int(random() % kPlayers));
            // Scores from 0 to 39 spread over the cells that begin at 0, 16 and 32, and with 160
            // records there must be many ties.
            const int64_t score = int64_t(random() % 40);
            sent[size_t(k)].push_back({rules::newId(), who, {"classic", "week"}, score, k * 1000 + i});
            best[who] = std::max(best.count(who) ? best[who] : 0, score);
        }
    // One list for each thread, all made before the threads start, so that a thread adds to its
    // own list and no lock is needed.
    std::vector<std::vector<server::Stored>> answers(2 * kPairs);
    std::vector<std::thread> writers;
    for (int t = 0; t < 2 * kPairs; ++t)
        writers.emplace_back([&, t] {
            // t / 2 picks the pair's records and t % 2 the server: threads 0 and 1 send the same
            // forty, one to each store.
            for (const server::Submission& s : sent[size_t(t / 2)]) answers[size_t(t)].push_back(stores[t % 2]->submit(s));
        });
    for (std::thread& w : writers) w.join();
    for (int k = 0; k < kPairs; ++k)
        for (int i = 0; i < kEach; ++i) {
            const server::Stored& a = answers[size_t(2 * k)][size_t(i)];
            const server::Stored& b = answers[size_t(2 * k + 1)][size_t(i)];
            const server::Submission& s = sent[size_t(k)][size_t(i)];
            // Which of the two servers stored the record is a matter of timing, but exactly one
            // must say it did. Two that say so would mean it was counted twice, and none that it
            // was lost.
            EXPECT_NE(a.duplicate, b.duplicate) << "record " << k << "." << i;
            for (const server::Stored& x : {a, b}) {
                // A duplicate is answered with the same player, score and first board as the
                // original.
                EXPECT_EQ(x.player, s.player);
                EXPECT_EQ(x.score, s.score);
                EXPECT_EQ(x.board, "classic");
            }
        }
    for (const std::string board : {"classic", "week"}) {
        const auto ranked = rankedInOrder(*store, board);
        const std::map<std::string, int64_t> held(ranked.begin(), ranked.end());
        // Compared as maps, so this checks who has an entry and at which score whatever the order;
        // the order is checked next.
        EXPECT_EQ(held, best) << board;
        EXPECT_TRUE(std::is_sorted(ranked.begin(), ranked.end(),
                                   [](const auto& a, const auto& b) { return a.second > b.second; }))
            << board;
    }
}

// Two servers adding one player's first entry at the same moment: one finds the other's there as it
// writes and writes its batch again. The entry holds the better score and is counted once.
TEST_P(ServiceTest, TwoServersAddingOnePlayersFirstEntryAtOnceCountItOnce) {
    const std::unique_ptr<server::Store> other = server::openStore(url);
    std::vector<std::pair<std::string, int64_t>> expected;
    for (int round = 1; round <= 20; ++round) {
        const std::string id = playerId(round);
        ASSERT_TRUE(store->createPlayer(id, id, id, 0));
        // A gate for the two threads: each reports in and then spins until both are there.
        // Sleeping instead would let one start well before the other.
        std::atomic<int> ready{0};
        auto send = [&](server::Store& to, int64_t score) {
            ++ready;
            while (ready < 2) {
            }
            to.submit({rules::newId(), id, {"classic"}, score, round});
        };
        // The stores go in by std::ref because std::thread copies its arguments. Both threads are
        // joined within the round, since the lambda holds references to its variables.
        std::thread a(send, std::ref(*store), 1000 - round), b(send, std::ref(*other), 2000 - round);
        a.join();
        b.join();
        // The better score falls by one each round, from 1999 to 1980, and all lie above the lower
        // ones, so the board's order is the order of the rounds. An entry left at the lower score
        // would show in the comparison.
        expected.emplace_back(id, 2000 - round);
    }
    EXPECT_EQ(rankedInOrder(*store, "classic"), expected);
}

class RateLimitTest : public ServiceFixture {
protected:
    // Set in the constructor because SetUp copies both into the service's options; a change made
    // after that would have no effect.
    RateLimitTest() {
        rate = 1;
        burst = 3;
    }
};

TEST_F(RateLimitTest, EachAddressAndEachTokenHasItsOwnLimit) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call("GET", "/v1/health", "", "", "10.0.0.1").status, 200);
    const Answer over = call("GET", "/v1/health", "", "", "10.0.0.1");
    EXPECT_EQ(over.status, 429);
    // At one request a second, the next is allowed within a second.
    EXPECT_EQ(over.retryAfter, 1);
    EXPECT_EQ(call("GET", "/v1/health", "", "", "10.0.0.2").status, 200);
    // One token from many addresses is still one player's requests.
    const Answer made = call("POST", "/v1/players", R"({"name":"Ann"})", "", "10.0.1.0");
    const std::string token = made.body["token"];
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(call("GET", "/v1/players/me", "", token, "10.0.1." + std::to_string(i)).status, 200);
    // A fresh address with its own allowance untouched, so the refusal can come from the token's
    // limit alone.
    EXPECT_EQ(call("GET", "/v1/players/me", "", token, "10.0.1.9").status, 429);
}

}  // namespace
}  // namespace servertest
