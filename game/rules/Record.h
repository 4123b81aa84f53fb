#pragma once
// A game record: what a game needs to be played again (its own id, the rules' version, the mode, where the deal
// source stood, the stage and the digest of its level file, every placement with the score after it,
// and every continue), written as the game goes, one JSON object a line. `verify` plays it with the
// rules alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Game.h"

namespace rules {

// FNV-1a of a text, in hex: the digest that ties a saved game or a record to its level file and build.
std::string digestOf(const std::string& text);
// The shape catalogue's digest: what a shape number means.
const std::string& catalogueDigest();
// The rules' version: the record format and the shape catalogue's digest. A record of other rules is
// another game.
std::string version();

// A stage or a day's stage: played on a level file named by `level` and its digest.
bool playsStage(const std::string& mode);

// One step of an earlier placement that ran before a drop: which placement (counted from 1 among the
// record's placements) and when, in milliseconds of game time since the game began.
struct Ran {
    int placement = 0;
    long long ms = 0;
    bool operator==(const Ran&) const = default;
};

struct Step {
    enum Kind { place, resume } kind = place;  // resume: a continue taken after a loss
    int slot = 0, x = 0, y = 0;
    int score = 0;  // the score the game will show once the placements so far have ended
    std::optional<long long> at{};  // when the piece was dropped, in ms since the game began
    // Where placements overlapped: the steps of earlier placements that ran since the previous drop,
    // in the order they ran. Without it every earlier placement had ended before this drop, as in a
    // record played one placement after another.
    std::optional<std::vector<Ran>> ran{};
    bool operator==(const Step&) const = default;
};

struct Record {
    std::string id;  // 32 hex digits (128 random bits) that name this game, so a resend counts once; older records have none
    std::string rules = version();
    std::string mode = "classic";  // "classic", "stage" or "daily" (`level` is then the date as YYYYMMDD)
    uint32_t seed = 0;             // the deal source's seed
    uint64_t offset = 0;           // its outputs used before the game's first deal
    int level = 0;
    std::string levelDigest;
    int best = 0;  // the best score when the game began
    std::vector<Step> steps;

    bool operator==(const Record&) const = default;

    // The first line, and one line per step.
    std::string header() const;
    static std::string line(const Step& step);
    std::string text() const;
    // A record's text, or nothing with `why`.
    static std::optional<Record> parse(const std::string& text, std::string& why);
};

// A fresh record id: 128 bits from the system's random source, in hex.
std::string newId();
// Whether `id` has the form newId() gives.
bool wellFormedId(const std::string& id);

struct Verdict {
    bool valid = false;
    std::string why;    // when not valid: the reason, or the first step that is not legal
    int steps = 0;      // steps played
    std::string state;  // "playing", "lost" or "won"
    Game game;          // as the last valid step left it
};

// Plays `record` from its seed with the rules alone. A stage record needs the text of its level file,
// which must have the digest it names.
Verdict verify(const Record& record, const std::optional<std::string>& levelText = std::nullopt);

}  // namespace rules
