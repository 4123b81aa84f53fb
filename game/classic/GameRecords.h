#pragma once
// The deal source of the games played, and their records: each game begun is written as it goes to the
// record file given at start-up (if any) and to the data folder's "records" folder, which keeps the
// last few games, so a player can send one with a report. A record stops when the game can no longer
// be played again from it (a deal forced by a script or a tester's key, a game picked up from a save).
// Where placements overlap, each drop's line lists the steps of earlier placements that ran since the
// previous drop, with their times. A record being replayed paces the game's steps: while it is
// followed, a placement's step runs only when it is the next one the record lists.
#include <cstdint>
#include <optional>
#include <string>

#include "game/rules/Random.h"
#include "game/rules/Record.h"

class GameRecords {
public:
    static constexpr int kKept = 5;  // records kept in the data folder
    static constexpr const char* kFolder = "records";

    // A fresh run: the deal source seeded (unseeded in play: at random), and where records go.
    static void start(std::optional<uint32_t> seed, std::string recordFile);
    // The source every deal draws from. A replay sets it where its record's game began.
    static rules::Random& dealing();

    // A game begins in `folder` at game time `now` (its first deal still to come).
    static void begin(const std::string& folder, const std::string& mode, int level,
                      const std::string& digest, int best, double now);
    // A piece dropped at `now`, `score` the score once every placement so far has ended;
    // `overlapping`: an earlier placement was still on its way.
    static void placed(int slot, int x, int y, int score, double now, bool overlapping);
    // A step of the game's placement `number` (counted from 1) ran at `now`.
    static void stepped(int number, double now);
    static void continued();

    // Replaying `record`: the game's steps follow its order from its first placement on.
    static void follow(const rules::Record& record);
    static void unfollow();
    // Whether the step of placement `number` that is due may run: always, unless a followed record
    // lists another step (or the next drop) first.
    static bool mayStep(int number);
    // Whether a followed record's next drop is due: every step listed before it has run.
    // Where the record lists none, every placement on its way is to end first.
    static bool dropDue(bool settled);
    static void stop(const std::string& why);
    // The record of the game being played, if it is still kept.
    static const std::optional<rules::Record>& current();
    // The game is over for good: its record, handed out once (it stays `current` until the next game).
    static std::optional<rules::Record> finish();

private:
    static void write(const std::string& line, bool fresh);
};
