// The settings card as a player meets it: opened from the menu's gear or the pause panel, every switch
// saved the moment it is pressed and read back by the next start.
#include <gtest/gtest.h>

#include <string>

#include "engine/Controls.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "tests/support/Harness.h"

namespace {

using scenario::Json;

// Returns an empty string when the button is missing or has no caption, so a failed look-up shows
// as a wrong caption in the check.
std::string caption(scenario::Game& game, const std::string& button) {
    eng::Object* b = game.controls().topmostNamed(button);
    if (!b || !b->child("caption")) return "";
    return b->child("caption")->get<eng::Label>()->text;
}

TEST(Settings, TheThreeSwitchesAreSavedAtOnceAndReadBackByTheNextStart) {
    // Declared outside the block so that the folder outlives the first game. The second start then
    // reads what the first one left there.
    scenario::DataDir data;
    {
        scenario::Game game(scenario::Start().on(names::mainScreen).android().in(data.path()));
        auto d = game.play("at 0.2 tap settings\nat 0.4 dump\n");
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]["settingsPanel"], true);
        for (const char* s : {"setSfx", "setMusic", "setVibrate"}) EXPECT_EQ(caption(game, s), "ON") << s;
        game.play("at 0.1 tap setSfx\nat 0.2 tap setMusic\nat 0.3 tap setVibrate\n");
        // A fresh Prefs reads the folder while the game is still running, so it sees what has been
        // written and not what the game holds in memory. For all three switches 1 means off.
        const eng::Prefs saved(data.path());
        EXPECT_EQ(saved.get("snd"), 1) << "each switch reaches the file as it is pressed";
        EXPECT_EQ(saved.get("music"), 1);
        EXPECT_EQ(saved.get("vibrate"), 1);
        for (const char* s : {"setSfx", "setMusic", "setVibrate"}) EXPECT_EQ(caption(game, s), "OFF") << s;
        EXPECT_EQ(game.scene().find<eng::Sprite>("setSound")->spriteName, "bt_sound_02")
            << "the menu's sound button agrees with the card";
        auto e = game.play("at 0.1 key back\nat 0.2 dump\n");
        EXPECT_EQ(e[0]["settingsPanel"], false) << "the back key closes the card";
        EXPECT_EQ(e[0]["exitPanel"], false) << "and only the card";
    }
    scenario::Game again(scenario::Start().on(names::mainScreen).android().in(data.path()));
    EXPECT_EQ(Vars::snd, 1);
    EXPECT_EQ(Vars::music, 1);
    EXPECT_EQ(Vars::vibrate, 1);
    // The first tap turns snd from the saved 1 back to 0 before the card opens. The card therefore
    // shows ON for sound, while music keeps its saved OFF.
    again.play("at 0.1 tap setSound\nat 0.2 tap settings\n");
    EXPECT_EQ(caption(again, "setSfx"), "ON") << "the menu's sound button drives the same switch";
    EXPECT_EQ(caption(again, "setMusic"), "OFF");
    again.play("at 0.1 tap setMusic\n");
    EXPECT_EQ(eng::Prefs(data.path()).get("music"), 0);
}

TEST(Settings, VibrationIsOfferedOnlyWhereThePlatformCanVibrate) {
    for (bool phone : {false, true}) {
        SCOPED_TRACE(phone);
        scenario::Start start = scenario::Start().on(names::mainScreen);
        phone ? start.android() : start.desktop();
        scenario::Game game(start);
        game.play("at 0.2 tap settings\n");
        EXPECT_EQ(game.controls().topmostNamed("setVibrate") != nullptr, phone);
        // This button is on the card for both platforms. Finding it proves that the card did open,
        // so a missing vibration switch is not just a closed card.
        EXPECT_NE(game.controls().topmostNamed("howToPlay"), nullptr);
    }
}

TEST(Settings, ThePausePanelOpensTheCardAndTheBackKeyLeavesTheGamePaused) {
    scenario::Game game(scenario::Start().desktop());
    // The back key is pressed once, with the card lying over the pause panel. If both answered it,
    // the second dump would show the game running again.
    auto d =
        game.play("at 0.3 tap pauseGame\nat 0.8 tap settings\nat 1.0 dump\nat 1.1 key back\nat 1.2 dump\n");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["settingsPanel"], true);
    EXPECT_EQ(d[1]["settingsPanel"], false);
    EXPECT_EQ(d[1]["isPause"], true) << "the back key closed the card, not the pause";
    EXPECT_EQ(d[1]["panel"]["pause"], true);
}

// Starts with the guidance marked as done, since a value that was 0 from the beginning would prove
// nothing. The press clears it and closes the card as well.
TEST(Settings, HowToPlayArmsTheFirstPlayGuidanceAgain) {
    scenario::Game game(scenario::Start().on(names::mainScreen).desktop().save("guideDone", 1));
    auto d = game.play("at 0.2 tap settings\nat 0.4 tap howToPlay\nat 0.6 dump\n");
    EXPECT_EQ(d[0]["prefs"]["guideDone"], 0);
    EXPECT_EQ(d[0]["settingsPanel"], false);
}

}  // namespace
