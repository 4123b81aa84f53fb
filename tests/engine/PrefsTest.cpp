#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = (fs::temp_directory_path() / ("octo-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void writeFile(const std::string& name, const std::string& text) {
        fs::create_directories(dir);
        std::ofstream(dir + "/" + name) << text;
    }
};

TEST_F(PrefsTest, MissingKeysReadZeroAndWritesSurviveARestart) {
    {
        eng::Prefs p(dir);
        EXPECT_EQ(p.get("classicBestScore"), 0);
        EXPECT_TRUE(p.set("classicBestScore", 520));
        EXPECT_TRUE(p.set("snd", 1));
    }
    eng::Prefs again(dir);
    EXPECT_EQ(again.get("classicBestScore"), 520);
    EXPECT_EQ(again.get("snd"), 1);
    EXPECT_TRUE(again.deleteAll());
    EXPECT_EQ(eng::Prefs(dir).get("snd"), 0);
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndThePreviousGoodCopyIsUsed) {
    {
        eng::Prefs p(dir);
        p.set("clearLevel", 7);
        p.set("clearLevel", 8);  // the fallback now holds 7
    }
    writeFile("prefs.json", "{\"clearLevel\": 8");  // torn
    eng::LogCapture logs;
    eng::Prefs p(dir);
    EXPECT_EQ(p.get("clearLevel"), 7);
    EXPECT_TRUE(logs.contains("damaged"));
    bool movedAside = false;
    for (auto& e : fs::directory_iterator(dir))
        movedAside |= e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0;
    EXPECT_TRUE(movedAside);
}

TEST_F(PrefsTest, GarbageWithoutFallbackStartsFromDefaults) {
    for (const char* bad :
         {"not json", "[1,2]", "{\"a\": \"text\"}", "{\"a\": 1.5}", "{\"a\": 99999999999}"}) {
        fs::remove_all(dir);
        writeFile("prefs.json", bad);
        eng::LogCapture logs;
        eng::Prefs p(dir);
        EXPECT_EQ(p.get("a"), 0) << bad;
        EXPECT_TRUE(logs.contains("starting from defaults")) << bad;
    }
}

TEST_F(PrefsTest, AValueSurvivesAKillInTheMiddleOfWrites) {
    { eng::Prefs(dir).set("playTime", 1); }
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            eng::Prefs p(dir);
            for (int i = 2;; ++i) p.set("playTime", i);
        }
        ::usleep(2000 + round * 700);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        eng::LogCapture logs;
        eng::Prefs p(dir);
        EXPECT_GE(p.get("playTime"), 1) << "round " << round;
        EXPECT_FALSE(logs.contains("damaged")) << "round " << round;
    }
}

TEST(ResourcesTest, ReadsNamedTextAndRefusesPathsOutsideItsFolder) {
    auto dir = fs::temp_directory_path() / ("octo-res-" + std::to_string(::getpid()));
    fs::create_directories(dir / "map");
    std::ofstream(dir / "map" / "12.txt") << "hello";
    std::ofstream(dir / "secret.txt") << "no";
    eng::Resources r((dir / "map").string());
    eng::Resources root(dir.string());
    EXPECT_EQ(root.text("map/12").value_or(""), "hello");
    EXPECT_FALSE(root.text("map/13"));
    for (const char* bad : {"../secret", "/etc/passwd", "map/../secret", "", "map//12"})
        EXPECT_FALSE(r.text(bad)) << bad;
    fs::remove_all(dir);
}

}  // namespace
