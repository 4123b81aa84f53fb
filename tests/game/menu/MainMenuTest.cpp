// The menu as a player meets it: the whole program, headless, started on "MAIN".
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/Game.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "game/classic/SavedGame.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/menu/MainManager.h"
#include "game/services/DesktopAndroidBridge.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

// A clearLevel of 0 saves nothing, so that case also covers a start where the value was never
// written.
scenario::Start menu(int clearLevel = 0) {
    scenario::Start s = scenario::Start().on(names::mainScreen).desktop();
    if (clearLevel) s.save("clearLevel", clearLevel);
    return s;
}

// Plays a one-line script and returns its dump. Script times count from the play call, not from
// the start of the program, so a second call adds its t to the time already spent. With no dump
// the result is an empty Json, which spares the caller a back() on an empty vector.
Json dumpAt(scenario::Game& game, double t) {
    auto d = game.play("at " + std::to_string(t) + " dump\n");
    return d.empty() ? Json() : d.back();
}

// A start with no thread beside its first frame draws that frame's pictures and labels before it, from
// the screen as it is built: everything the first frame shows must be there already, the stage
// buttons' pictures and numbers too.
TEST(MainMenu, WhatTheFirstFrameShowsIsKnownBeforeIt) {
    for (int clearLevel : {0, 4}) {
        SCOPED_TRACE(clearLevel);
        scenario::DataDir dir;
        if (clearLevel) eng::Prefs(dir.path()).set("clearLevel", clearLevel);
        app::Game game(scenario::headlessOptions(menu(clearLevel), dir.path()));
        ASSERT_TRUE(game.ok());
        eng::Runtime& rt = game.runtime();
        // Turns a draw list into a set of names: labels as "text " plus their words, pictures by
        // searching the atlas for sprites with the same texture. Plain fills are left out, and a
        // texture shared by several sprites adds each of their names. Being a set, it tells what
        // is drawn but not where, how often or in which order.
        const auto shown = [&rt](const eng::DrawList& frame) {
            std::set<std::string> out;
            for (const eng::DrawItem& item : frame.items) {
                if (item.isText) {
                    out.insert("text " + item.text.text);
                    continue;
                }
                for (const auto& [name, sprites] : rt.atlas().all())
                    for (const eng::AtlasSprite& s : sprites)
                        if (!item.quad.fill && s.texture == item.quad.texture) out.insert(name);
            }
            return out;
        };
        // This list has to be built before the call to frame(); taken afterwards, it would no
        // longer show what is known ahead of the first frame.
        const std::set<std::string> ahead = shown(rt.buildDrawList());
        rt.frame();
        const std::set<std::string> first = shown(rt.lastDrawList());
        for (const char* wanted : {"bt_level_02", "bt_level_03", "text 5", "text 12"})
            EXPECT_TRUE(first.count(wanted)) << wanted;
        // Checked one way only: a name drawn ahead and missing from the first frame does not fail
        // the test.
        for (const std::string& name : first)
            EXPECT_TRUE(ahead.count(name)) << name << " is shown only once it starts";
    }
}

TEST(MainMenu, TheStripShowsClearedCurrentAndLockedStagesAndScrollsToTheCurrentRow) {
    struct Case {
        int clearLevel;
        float target;
    };
    // Four stages make a row and a row is 160 high, so 4 cleared stages put the current one in row
    // 1 and the target at 160 - 40 = 120. Row 0 would give -40 and is held at 0. With 300 cleared
    // the same sum gives 75 * 160 - 40 = 11960, and the smaller 11090 expected here shows the
    // upper limit at work.
    for (Case c : {Case{0, 0}, Case{4, 120}, Case{300, 11090}}) {
        SCOPED_TRACE(c.clearLevel);
        scenario::Game game(menu(c.clearLevel));
        const Json start = dumpAt(game, 0);
        const Json settled = dumpAt(game, 2.5);
        ASSERT_EQ(settled["stages"].size(), 300u);
        for (int i = 0; i < 300; ++i) {
            // With 300 cleared no index equals clearLevel, so all stages are open and none is
            // current.
            const char* want = i < c.clearLevel ? "open" : i == c.clearLevel ? "current" : "locked";
            // An ASSERT leaves the test at the first wrong stage, where an EXPECT could report up
            // to 300 of them.
            ASSERT_EQ(settled["stages"][size_t(i)], want) << "stage " << i + 1;
            ASSERT_NE(game.rt().find("STAGE " + std::to_string(i + 1)), nullptr);
        }
        EXPECT_EQ(game.rt().find("STAGE 301"), nullptr);
        EXPECT_FLOAT_EQ(settled["scrollTarget"].get<float>(), c.target);
        EXPECT_FLOAT_EQ(settled["scroll"].get<float>(), c.target) << "the spring has brought the strip there";
        if (c.target > 0) {
            EXPECT_LT(start["scroll"].get<float>(), c.target) << "it moves there smoothly";
        }
        EXPECT_EQ(settled["exitPanel"], false);
    }
    // The function is static and needs no running menu, so the stage count can be chosen freely
    // here.
    EXPECT_FLOAT_EQ(MainManager::scrollTargetFor(0, 500), 0);
    EXPECT_FLOAT_EQ(MainManager::scrollTargetFor(9, 300), 280) << "two rows down, less 40";
}

TEST(MainMenu, TheCurrentStageIsWhiteOutlinedAndSetLower) {
    scenario::Game game(menu(4));
    const StageBtn& current = *game.rt().find<StageBtn>("STAGE 5");
    EXPECT_EQ(current.stageNum, 5);
    EXPECT_EQ(current.stageTxt->text, "5");
    EXPECT_EQ(current.stageTxt->color, eng::Color::white());
    EXPECT_FLOAT_EQ(current.stageTxt->fontSize, 47);
    EXPECT_FLOAT_EQ(current.stageTxt->object().position.y, -14);
    EXPECT_GT(current.stageTxt->outline, 0);
    const eng::Object& fifth = current.object();
    // Stage 5 has index 4, which is row 4 / 4 = 1 and column 4 % 4 = 0. Stage 4 ends the row above
    // in column 3, and its x follows from a step of 155: -230 + 3 * 155 = 235.
    EXPECT_FLOAT_EQ(fifth.position.x, -230) << "first of the second row";
    EXPECT_FLOAT_EQ(fifth.position.y, 160);
    EXPECT_FLOAT_EQ(game.rt().find("STAGE 4")->position.x, 235);
}

TEST(MainMenu, ALockedStageShakesWithTheButtonCueAndIsPlayedOnlyInTestMode) {
    for (bool test : {false, true}) {
        SCOPED_TRACE(test);
        scenario::Start start = menu(4);
        if (test) start.testMode();
        scenario::Game game(start);
        // The strip must have stopped scrolling before the button's place is measured and tapped.
        game.wait(2);
        EXPECT_EQ(game.dump()["stages"].size(), test ? 500u : 300u) << "test mode has more stages";
        const float home = game.rt().find("STAGE 7")->position.x;
        const auto d = game.play(
            "at 0 tap STAGE 7\nat 0.1 dump\nat 0.1 find STAGE 7\nat 0.2 find STAGE 7\nat 0.6 find STAGE 7\n");
        // Only the dump is required in both modes: in test mode the tap leaves the menu, and the
        // three find commands have no stage button to report on. The exact count of four is
        // asserted below, for the normal mode alone.
        ASSERT_GE(d.size(), 1u);
        EXPECT_TRUE(scenario::played(d[0], "snd_btn")) << "the press is heard either way";
        // A refused press leaves Vars::level at 0, so the stage number is set only when the stage
        // really opens.
        EXPECT_EQ(Vars::level, test ? 7 : 0);
        EXPECT_EQ(game.rt().screenName(), test ? names::levelScreen : names::mainScreen);
        if (test) continue;
        ASSERT_EQ(d.size(), 4u);
        float furthest = 0;
        // Results 1 and 2 are the finds at 0.1 and 0.2 s. Two samples are taken because a shaking
        // button passes through its resting place, and a single one could catch it there.
        for (size_t i : {1u, 2u}) furthest = std::max(furthest, std::abs(d[i]["pos"][0].get<float>() - home));
        EXPECT_GT(furthest, 3) << "the button shakes";
        EXPECT_FLOAT_EQ(d[3]["pos"][0].get<float>(), home) << "and comes back to its place";
        // Stages 5 to 8 share a row, so stage 6 gives the height that stage 7 must have after the
        // shake.
        EXPECT_FLOAT_EQ(d[3]["pos"][1].get<float>(), game.rt().find("STAGE 6")->position.y);
        // A second press while it shakes does not move its resting place.
        game.play("at 0 tap STAGE 7\nat 0.08 tap STAGE 7\n");
        // A shake that took the button's momentary position for its home would settle off to one
        // side by the offset it had at 0.08 s.
        game.wait(0.5);
        EXPECT_FLOAT_EQ(game.rt().find("STAGE 7")->position.x, home);
    }
}

TEST(MainMenu, TheSoundButtonFlipsTheSavedSwitchAndItsIcon) {
    scenario::Game game(menu());
    // Held as a copy, because the taps below change the name on the sprite itself.
    const std::string first = game.rt().find<eng::Sprite>("setSound")->spriteName;
    EXPECT_EQ(first, "bt_sound_01");
    // The saved switch is 1 for off and 0 for on. Each dump reports the sounds since the one
    // before it: the click of the first tap belongs to d[0] and must not turn up again in d[1], or
    // the silent second tap could not be told apart.
    auto d = game.play("at 0.1 tap setSound\nat 0.2 dump\nat 0.3 tap setSound\nat 0.4 dump\n");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["prefs"]["snd"], 1);
    EXPECT_TRUE(scenario::played(d[0], "snd_btn")) << "switching off still clicks";
    EXPECT_EQ(d[1]["prefs"]["snd"], 0);
    EXPECT_FALSE(scenario::played(d[1], "snd_btn")) << "switching on is silent";
    EXPECT_EQ(game.rt().find<eng::Sprite>("setSound")->spriteName, first);
}

TEST(MainMenu, TheBackKeyOpensAndClosesTheExitDialog) {
    scenario::Game game(menu());
    // The key opens the dialog, closes it and opens it again, so that the no button has something
    // to close. A dump follows each closing, which keeps the silent way out and the clicking one
    // in separate results.
    auto d = game.play(
        "at 0.1 key back\nat 0.2 dump\nat 0.3 key back\nat 0.4 dump\n"
        "at 0.5 key back\nat 0.6 tap exitNo\nat 0.7 dump\n");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["exitPanel"], true);
    EXPECT_EQ(d[1]["exitPanel"], false);
    EXPECT_FALSE(scenario::played(d[1], "snd_btn")) << "the back key makes no sound";
    EXPECT_EQ(d[2]["exitPanel"], false);
    EXPECT_TRUE(scenario::played(d[2], "snd_btn")) << "the no button clicks";
    EXPECT_EQ(game.rt().find<MainManager>(names::mainManager)->isExit, false);
}

TEST(MainMenu, ExitYesEndsTheProgramOrSendsThePhoneGameToTheBackground) {
    {
        scenario::Game game(menu());
        // Leaving is delayed: the quit has not happened when the script ends right after the tap,
        // and has happened 0.15 s later. In between, the blind object takes the presses.
        game.play("at 0.1 key back\nat 0.2 tap exitYes\n");
        EXPECT_TRUE(game.rt().find("blind")->activeSelf()) << "the screen is blocked while leaving";
        EXPECT_FALSE(game.rt().quitting()) << "a tenth of a second later";
        game.wait(0.15);
        EXPECT_TRUE(game.rt().quitting());
    }
    // On Android the same button does not quit. The activity is moved to the back while the
    // program runs on, already on the first screen of its list, whose plug-in call comes second in
    // the record.
    scenario::Game phone(menu().android());
    auto d = phone.play("at 0.1 key back\nat 0.2 tap exitYes\nat 0.5 dump\n");
    EXPECT_FALSE(phone.rt().quitting());
    const auto& calls = desktopAndroidBridge(phone.rt()).calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "currentActivity.moveTaskToBack(true)");
    EXPECT_EQ(calls[1], "com.tovrik.test.MainActivity.loadApps") << "the more-games screen asks its plug-in";
    EXPECT_EQ(d.back()["screen"], phone.rt().screenList()[0]) << "waiting on the first screen";
}

TEST(MainMenu, HeaderButtonsReachTheirServices) {
    scenario::Game game(menu());
    // Capturing begins after the game has started, so nothing logged during the start can satisfy
    // the checks below.
    eng::LogCapture logs;
    auto d = game.play("at 0.1 tap moreGames\nat 0.3 tap leaderboard\nat 0.5 dump\n");
    EXPECT_TRUE(logs.contains("store link: https://play.google.com/store/apps/dev?id="));
    EXPECT_TRUE(logs.contains("login")) << "signed out, the leaderboard button signs in first";
    // The classic button comes last because it leaves the menu, and the header buttons with it.
    auto e = game.play("at 0.1 tap classicMode\nat 0.3 dump\n");
    EXPECT_EQ(e.back()["screen"], names::classicScreen);
}

TEST(MainMenu, KeyZeroWipesSavedValuesOnlyInTestMode) {
    for (bool test : {false, true}) {
        SCOPED_TRACE(test);
        scenario::Start start = menu(12);
        if (test) start.testMode();
        scenario::Game game(start);
        eng::LogCapture logs;
        auto d = game.play("at 0.1 key 0\nat 0.2 dump\n");
        // A wiped value reads as 0 in the dump, which differs from the saved 12 and so proves the
        // wipe.
        EXPECT_EQ(d.back()["prefs"]["clearLevel"], test ? 0 : 12);
        EXPECT_EQ(logs.contains("DELETE"), test);
    }
}

TEST(MainMenu, AResizedWindowGetsTheMenuBuiltAgainForItsShape) {
    scenario::Game game(menu(4));
    const float before = game.rt().find("menuUi")->scale.x;
    // The rebuilt menu scrolls to the current row again, so the dump waits until 2.5 s for the
    // strip to reach 120.
    auto d = game.play("at 0.1 resize 1080 2340\nat 2.5 dump\n");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["screen"], names::mainScreen);
    EXPECT_EQ(d[0]["stages"].size(), 300u);
    EXPECT_EQ(d[0]["stages"][4], "current");
    EXPECT_FLOAT_EQ(d[0]["scroll"].get<float>(), 120);
    // This is the window's shape relative to 9 by 16: (1080 / 2340) / (9 / 16) = 0.8205, where a 9
    // by 16 window gives 1.
    EXPECT_NEAR(Vars::screenWid, 0.82f, 0.01f);
    EXPECT_LT(game.rt().find("menuUi")->scale.x, before) << "a narrower, taller screen gets a smaller menu";
}

TEST(MainMenu, AClassicGameLeftInProgressIsShownAsWaiting) {
    scenario::Game game(menu());
    EXPECT_EQ(game.rt().find<eng::Label>("classicModeCaption")->text, "PLAY");
    // The home button is tapped on the pause panel, so the game has to be paused first. The gaps
    // between the taps let each screen or panel settle before the next press.
    auto d = game.play("at 0.1 tap classicMode\nat 1.0 tap pauseGame\nat 1.5 tap goHome\nat 2.5 dump\n");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["screen"], names::mainScreen);
    EXPECT_EQ(d[0]["resumable"], true);
    EXPECT_EQ(game.rt().find<eng::Label>("classicModeCaption")->text, "RESUME");
}

TEST(MainMenu, AStageLeftInProgressIsMarkedOnItsButtonAndPickedUpPaused) {
    scenario::Game game(menu(10).assetsAt(OCTO_ASSETS_DIR));
    // Looks the button up on every call, because returning to the menu builds its buttons anew and
    // a kept pointer would refer to a destroyed one.
    auto waiting = [&](int stage) {
        return game.rt().find<StageBtn>("STAGE " + std::to_string(stage))->waiting();
    };
    EXPECT_FALSE(waiting(5));
    // A stage opens with its mission preview showing. The back key at 0.6 closes that preview, and
    // only then is the pause button pressed.
    auto d = game.play(
        "at 0.1 tap STAGE 5\nat 0.6 key back\nat 1.0 tap pauseGame\nat 1.5 tap goHome\nat 2.5 dump\n");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["screen"], names::mainScreen);
    EXPECT_EQ(d[0]["resumable"], true);
    EXPECT_TRUE(waiting(5)) << "the stage left in progress bears the mark";
    EXPECT_FALSE(waiting(11)) << "the current stage does not";
    // The resumable flag covers both kinds of game, while this caption speaks for the classic game
    // alone and stays as it was.
    EXPECT_EQ(game.rt().find<eng::Label>("classicModeCaption")->text, "PLAY");

    // Its button picks the game up, paused.
    d = game.play("at 0.1 tap STAGE 5\nat 0.6 dump\nat 0.7 tap goHome\nat 1.5 dump\n");
    // The game comes back already paused, so the script above reaches the home button without
    // tapping pauseGame.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["level"], 5);
    EXPECT_EQ(d[0]["isPause"], true);
    EXPECT_EQ(d[0]["preview"], false);
    EXPECT_TRUE(waiting(5));

}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<none>");
}

// Leaving politely keeps what closing the window keeps: the games in progress, byte for byte.
TEST(MainMenu, YesInTheExitDialogKeepsEveryGameInProgress) {
    struct Case {
        const char* name;
        bool classic, stage;
    };
    // Each kind of game has its own file, so the four cases show that neither file depends on the
    // other being there.
    for (Case c : {Case{"none", false, false}, Case{"classic", true, false}, Case{"stage", false, true},
                   Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        scenario::DataDir dir;
        {
            // The block ends this run by destroying the game, as closing the window does, and
            // everything it saves is on disk before the files are read below. The next run leaves
            // through the dialog instead.
            scenario::Game game(menu(10).in(dir.path()).assetsAt(OCTO_ASSETS_DIR));
            if (c.classic) game.play("at 0.1 tap classicMode\nat 1.0 tap pauseGame\nat 1.5 tap goHome\n");
            if (c.stage) game.play("at 0.1 tap STAGE 5\nat 0.6 key back\nat 1.0 tap pauseGame\nat 1.5 tap goHome\n");
            game.wait(1);
        }
        const std::string classicFile = dir.path() + "/" + SavedGame::fileName("classic");
        const std::string stageFile = dir.path() + "/" + SavedGame::fileName("stage");
        const std::string classicBefore = bytesOf(classicFile), stageBefore = bytesOf(stageFile);
        ASSERT_EQ(classicBefore != "<none>", c.classic);
        ASSERT_EQ(stageBefore != "<none>", c.stage);
        {
            scenario::Game game(menu(10).in(dir.path()).assetsAt(OCTO_ASSETS_DIR));
            auto d = game.play("at 0.2 dump\nat 0.5 key back\nat 0.8 tap exitYes\n");
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0]["resumable"], c.classic || c.stage);
            game.wait(0.5);
            EXPECT_TRUE(game.rt().quitting());
        }
        // Compared before the third start, so that only the run that left through the dialog can
        // have changed the files.
        EXPECT_EQ(bytesOf(classicFile), classicBefore);
        EXPECT_EQ(bytesOf(stageFile), stageBefore);
        scenario::Game again(menu(10).in(dir.path()).assetsAt(OCTO_ASSETS_DIR));
        auto d = again.play("at 0.2 dump\n");
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]["resumable"], c.classic || c.stage) << "the next start offers them again";
        EXPECT_EQ(again.rt().find<eng::Label>("classicModeCaption")->text, c.classic ? "RESUME" : "PLAY");
        EXPECT_EQ(again.rt().find<StageBtn>("STAGE 5")->waiting(), c.stage);
    }
}

TEST(MainMenu, EverySpriteAtRestIsCopiedToTheScreenOneToOne) {
    // The first and last sizes share the 9 by 16 shape at different pixel densities; the middle
    // one is taller in proportion.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        scenario::Game game(menu(4).size(w, h));
        // A sprite still moving or growing may be drawn scaled for a while, so the check waits for
        // the menu to come to rest.
        game.wait(1);
        EXPECT_EQ(scenario::stretched(game.rt()), std::vector<std::string>{}) << "the menu";
        game.play("at 0 key back\n");
        game.wait(1);
        // The dialog's card keeps its slices, as the game's pause card does.
        const auto dialog = scenario::stretched(game.rt());
        // An empty list passes too: the panel may be stretched but does not have to be.
        EXPECT_TRUE(
            std::all_of(dialog.begin(), dialog.end(), [](const std::string& n) { return n == "panel"; }))
            << "the exit dialog: " << testing::PrintToString(dialog);
    }
}

}  // namespace
