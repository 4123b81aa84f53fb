#pragma once
// Game records for the service's tests, played by the automatic player on the rules library and
// recorded step by step as the game writes them: a classic game, or a stage played until it is won.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "game/auto/AutoPlayer.h"
#include "game/rules/Game.h"
#include "game/rules/Random.h"
#include "game/rules/Record.h"

namespace servertest {

inline std::string mapsDir() {
    return std::string(OCTO_SOURCE_DIR) + "/assets/map";
}

inline std::string levelFile(int n) {
    std::ifstream in(mapsDir() + "/" + std::to_string(n) + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Placements up to `maxMoves` (a classic game stops there, still playing) or the game's end, on the
// level file `levelText` when there is one (mode "stage" or "daily", `level` its number or date).
inline rules::Record playedOn(uint32_t seed, int maxMoves, const std::string& mode = "classic", int level = 0,
                              const std::string& levelText = "") {
    rules::Record r;
    r.id = rules::newId();
    r.seed = seed;
    level::Level stage;
    const level::Level* s = nullptr;
    if (rules::playsStage(mode)) {
        if (level::read(levelText, stage)) throw std::runtime_error("stage " + std::to_string(level) + " cannot be read");
        s = &stage;
        r.mode = mode;
        r.level = level;
        r.levelDigest = rules::digestOf(levelText);
    }
    rules::Random random(seed);
    rules::Game g = rules::newGame(s);
    rules::deal(g, s, random);
    autoplay::AutoPlayer player;
    autoplay::Position p = s ? autoplay::Position::stage(s->cubes, s->missions) : autoplay::Position::classic();
    for (int move = 0; move < maxMoves; ++move) {
        autoplay::Hand hand{};
        for (size_t i = 0; i < 3; ++i) hand[i] = g.pieces[i].used ? 0 : g.pieces[i].type;
        const std::optional<autoplay::Move> m = player.choose(p, hand);
        if (!m) break;
        const autoplay::ShapeMasks& shape = autoplay::shape(hand[size_t(m->slot)]);
        autoplay::place(p, shape, shape.base << autoplay::bitOf(m->x, m->y));
        const rules::Outcome o = rules::place(g, s, m->slot, m->x, m->y, random);
        r.steps.push_back({rules::Step::place, m->slot, m->x, m->y, g.score});
        if (o.lost || o.won) break;
    }
    return r;
}

// A stage game uses the level file of stage `level`.
inline rules::Record playedRecord(uint32_t seed, int maxMoves, int level = 0) {
    return level > 0 ? playedOn(seed, maxMoves, "stage", level, levelFile(level)) : playedOn(seed, maxMoves);
}

}  // namespace servertest
