#pragma once
// The deal source of the games played, and their records: each game begun is written as it goes to the
// record file given at start-up (if any) and to the data folder's "records" folder, which keeps the
// last few games, so a player can send one with a report. A record stops when the game can no longer
// be played again from it (a deal forced by a script or a tester's key, a game picked up from a save).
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

    // A game begins in `folder` (its first deal still to come).
    static void begin(const std::string& folder, const std::string& mode, int level,
                      const std::string& digest, int best);
    static void placed(int slot, int x, int y, int score);
    static void continued();
    static void stop(const std::string& why);
    // The record of the game being played, if it is still kept.
    static const std::optional<rules::Record>& current();
    // The game is over for good: its record, handed out once (it stays `current` until the next game).
    static std::optional<rules::Record> finish();

private:
    static void write(const std::string& line, bool fresh);
};
