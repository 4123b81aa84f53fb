// The background music: what the headless audio heard, with the switch on and off, in front and in the
// background, and the track itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/art/Music.h"
#include "game/ground/Music.h"
#include "game/ground/Names.h"
#include "tests/support/Harness.h"

namespace {

// Seconds of music heard over the next `seconds` of play.
double heardOver(scenario::Game& game, double seconds) {
    game.platform().takeMusicHeard();
    game.wait(seconds);
    return game.platform().takeMusicHeard();
}

TEST(Music, PlaysWhenOnAndIsSilentWhenOffOrInTheBackground) {
    scenario::Game game(scenario::Start().on(names::mainScreen).desktop());
    EXPECT_GT(heardOver(game, 2), 1.5) << "on by default, from just after the first frame";
    game.play("at 0 background\n");
    EXPECT_EQ(heardOver(game, 2), 0) << "silent in the background";
    game.play("at 0 foreground\n");
    EXPECT_GT(heardOver(game, 1), 0.9) << "back in front, it picks up again";

    game.play("at 0.1 tap settings\nat 0.2 tap setMusic\n");
    game.wait(0.5);  // the fade
    EXPECT_EQ(heardOver(game, 2), 0) << "switched off on the card";
    game.play("at 0.1 tap setMusic\n");
    EXPECT_GT(heardOver(game, 2), 1.5) << "and on again";
}

TEST(Music, AStartWithTheMusicSwitchedOffMakesNone) {
    scenario::Game game(scenario::Start().on(names::classicScreen).desktop().save("music", 1));
    EXPECT_EQ(heardOver(game, 3), 0);
    EXPECT_EQ(game.platform().musicQueued(), 0) << "not a chunk was made";
}

TEST(Music, IsQuieterUnderACue) {
    scenario::Game game(scenario::Start().on(names::mainScreen).desktop());
    game.wait(1.5);
    const auto* music = game.scene().find<MusicPlayer>(MusicPlayer::kObjectName);
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->volume(), MusicPlayer::kLevel);
    game.play("at 0 tap leaderboard\nat 0.05 dump\n");  // a button cue
    EXPECT_LT(music->volume(), MusicPlayer::kLevel);
    EXPECT_GE(music->volume(), MusicPlayer::kLevel * MusicPlayer::kUnderCue);
}

TEST(Music, TheTrackRunsSomeMinutesAndLoopsWithoutASeam) {
    const art::MusicTrack track(44100);
    EXPECT_GT(double(track.length()) / 44100, 180) << "a few minutes before it repeats";
    // Across the loop's end the wave goes on as it does anywhere else: no jump larger than the largest
    // step between neighbouring samples elsewhere.
    const std::vector<int16_t> seam = track.render(track.length() - 2000, 4000);
    const std::vector<int16_t> inside = track.render(track.length() / 2, 4000);
    auto largestStep = [](const std::vector<int16_t>& s) {
        int most = 0;
        for (size_t i = 1; i < s.size(); ++i) most = std::max(most, std::abs(s[i] - s[i - 1]));
        return most;
    };
    EXPECT_LE(std::abs(seam[2000] - seam[1999]), std::max(largestStep(inside), 200));
    EXPECT_EQ(track.render(track.length() - 10, 20), [&] {
        std::vector<int16_t> joined = track.render(track.length() - 10, 10);
        const std::vector<int16_t> start = track.render(0, 10);
        joined.insert(joined.end(), start.begin(), start.end());
        return joined;
    }()) << "the pass after the loop's end is the track's start";
    const auto loud = *std::max_element(inside.begin(), inside.end());
    EXPECT_GT(loud, 1000) << "it is heard";
    EXPECT_LT(loud, 30000) << "and never near full scale";
}

}  // namespace
