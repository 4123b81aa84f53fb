/*
 * Runs the audio manager on a headless test platform and checks which cues sound, how long their
 * emitters live and what the sound switch silences. The fixture registers two clips, loads a
 * screen that builds the sound table, and steps one frame so the table is in Vars::soundSource
 * before a test begins. Vars is global and outlives each test, so TearDown puts back the two
 * values used here.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/ground/AudioManager.h"
#include "game/ground/SoundSource.h"
#include "game/ground/Vars.h"
#include "tests/engine/TestPlatform.h"

namespace {

class Sound : public ::testing::Test {
protected:
    test::TestPlatform platform;
    eng::Runtime rt{platform};

    void SetUp() override {
        // Sound ids 1 and 2 stand for the click and the drop.
        rt.addClip({"snd_btn", 1, 0.1});
        rt.addClip({"snd_drop", 2, 0.25});
        rt.registerScreen(
            "A", [](eng::Runtime& r) { r.createRoot("SoundSource").add<SoundSource>().loadClips(r); });
        rt.registerScreen("B", [](eng::Runtime& r) { r.createRoot("other"); });
        rt.loadScreen("A");
        rt.frame();
    }
    void TearDown() override {
        Vars::snd = 0;
        Vars::soundSource = {};
    }
    AudioManager& player() { return *AudioManager::Instance(); }
    size_t emitters() { return player().object().children().size(); }
    // Steps whole frames, so the clock may end up to a frame late. The 1e-6 keeps rounding in the
    // summed frame times from adding one more.
    void advance(double seconds) {
        const double end = rt.time() + seconds;
        while (rt.time() + 1e-6 < end) rt.frame();
    }
};

TEST_F(Sound, TableRegistersItselfAndServesEveryScreen) {
    ASSERT_TRUE(Vars::soundSource);
    EXPECT_EQ(Vars::soundSource->getSnd("snd_drop")->name, "snd_drop");
    EXPECT_EQ(Vars::soundSource->getSnd("snd_fanfare")->name, "snd_btn") << "an unknown cue clicks";
    EXPECT_EQ(Vars::soundSource->getSnd("snd_chain"), nullptr) << "a cue without a clip plays nothing";
    rt.loadScreen("B");
    rt.frame();
    EXPECT_TRUE(Vars::soundSource);
}

TEST_F(Sound, CuePlaysOnceFromAnEmitterThatGoesWhenTheClipEnds) {
    AudioManager::cue("snd_drop", 1);
    EXPECT_EQ(platform.played, (std::vector<std::string>{"2"}));
    ASSERT_EQ(emitters(), 1u);
    EXPECT_EQ(player().object().children()[0]->name, "Audio: snd_drop");
    EXPECT_EQ(player().active().size(), 1u);
    // The clip lasts 0.25 s, so its emitter is still there at 0.2 and gone by 0.3.
    advance(0.2);
    EXPECT_EQ(emitters(), 1u);
    advance(0.1);
    EXPECT_EQ(emitters(), 0u);
    EXPECT_TRUE(player().active().empty());
}

TEST_F(Sound, SwitchedOffNothingIsHeard) {
    // The switch is stored inverted: 1 is off, 0 is on.
    Vars::snd = 1;
    EXPECT_EQ(player().Play(Vars::soundSource->getSnd("snd_btn"), 1), nullptr);
    EXPECT_EQ(emitters(), 0u) << "the form with a volume makes nothing";
    eng::AudioSource* silent = player().Play(Vars::soundSource->getSnd("snd_btn"));
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->volume, 0);
    EXPECT_EQ(emitters(), 1u) << "the plain form makes a silent emitter";
    EXPECT_TRUE(platform.played.empty());
}

}  // namespace
