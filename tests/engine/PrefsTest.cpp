#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's files.
        dir = (fs::temp_directory_path() / ("octo-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);  // the game makes its data folder before it reads it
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
    // A whole file would have read 8, so getting 7 below proves that the value came from the
    // fallback.
    writeFile("prefs.json", "{\"clearLevel\": 8");  // torn
    // The capture starts before Prefs is built, since the damage is found while loading.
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
    for (const char* bad : {"not json", "[1,2]", "17", "\"text\"", "{\"a\": 1"}) {
        fs::remove_all(dir);
        writeFile("prefs.json", bad);
        eng::LogCapture logs;
        eng::Prefs p(dir);
        EXPECT_EQ(p.get("a"), 0) << bad;
        EXPECT_TRUE(logs.contains("starting from defaults")) << bad;
    }
}

// One value the game never wrote costs only itself: it is logged and reads as 0, the others are kept,
// and the file is not set aside.
TEST_F(PrefsTest, AForeignValueReadsAsZeroAndTheOthersAreKept) {
    for (const char* value : {"2147483648", "-2147483649", "99999999999", "1.5", "1e3", "\"text\"", "true",
                              "null", "[1]", "{\"b\": 1}"}) {
        SCOPED_TRACE(value);
        fs::remove_all(dir);
        writeFile("prefs.json", std::string("{\"classicBestScore\":777,\"a\":") + value + ",\"clearLevel\":50}");
        eng::LogCapture logs;
        eng::Prefs p(dir);
        EXPECT_EQ(p.get("a"), 0);
        EXPECT_FALSE(p.has("a"));
        EXPECT_EQ(p.get("classicBestScore"), 777);
        EXPECT_EQ(p.get("clearLevel"), 50);
        EXPECT_TRUE(logs.contains(std::string("saved value a = ")));
        EXPECT_FALSE(logs.contains("damaged"));
        EXPECT_TRUE(p.saving());
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos);
        // The next save writes what the game holds; the stranger is gone from then on.
        EXPECT_TRUE(p.set("snd", 1));
        eng::Prefs again(dir);
        EXPECT_EQ(again.values(), (std::map<std::string, int>{{"classicBestScore", 777}, {"clearLevel", 50}, {"snd", 1}}));
    }
    // The integer limits themselves are whole numbers the game holds.
    writeFile("prefs.json", "{\"a\":2147483647,\"b\":-2147483648}");
    eng::Prefs limits(dir);
    EXPECT_EQ(limits.get("a"), 2147483647);
    EXPECT_EQ(limits.get("b"), -2147483648);
}

// A child saves as fast as it can and is killed at a random moment, again and again: one kill in four
// lands anywhere from its start on (the start-up's own recovery included), the others once it has
// started saving. Every next start must read the value last saved or the one being saved. OCTO_KILLS
// sets the number of kills: 200 by default, a few seconds; the long runs take thousands.
TEST_F(PrefsTest, SavedValuesSurviveKillsAtRandomMomentsOfSaving) {
    const char* env = std::getenv("OCTO_KILLS");
    const int rounds = env ? std::atoi(env) : 200;
    { eng::Prefs(dir).set("playTime", 1); }
    // The fixed seed repeats the same delays on every run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(15);
    int last = 1, whileSaving = 0;
    for (int round = 0; round < rounds; ++round) {
        // The child sends one byte through this pipe once its first save has returned, which tells
        // the parent that saving has begun.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: it saves until it is killed, so it cannot run on into
        // the parent's checks.
        if (child == 0) {
            ::close(ready[0]);
            eng::LogCapture quiet;
            eng::Prefs p(dir);
            int v = p.get("playTime");
            p.set("playTime", ++v);
            (void)!::write(ready[1], "s", 1);
            for (;;) p.set("playTime", ++v);
        }
        ::close(ready[1]);
        char c;
        // Rounds 0, 4, 8 and so on skip the read and may kill during start-up. In the others the
        // read blocks until the child's byte comes; as the parent has closed its own write end, a
        // child that died early would give end of file, not a hang.
        const bool waited = round % 4 != 0 && ::read(ready[0], &c, 1) == 1;
        whileSaving += waited;
        ::usleep(useconds_t(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        // The child has been reaped by now, so nothing else is writing to the folder while this
        // Prefs recovers.
        eng::LogCapture logs;
        eng::Prefs p(dir);
        const int v = p.get("playTime");
        // With last at 5, the child's first save is 6. If its byte arrived, that save had finished
        // and at least 6 must be read; otherwise 5 is still right.
        ASSERT_GE(v, last + (waited ? 1 : 0)) << "round " << round << " lost saved values";
        ASSERT_FALSE(logs.contains("damaged") || logs.contains("defaults")) << "round " << round;
        last = v;
    }
    std::cout << rounds << " kills survived (" << whileSaving << " while saving), " << last - 1
              << " saves completed\n";
    RecordProperty("kills", rounds);
}

TEST(ResourcesTest, ReadsNamedTextAndRefusesPathsOutsideItsFolder) {
    auto dir = fs::temp_directory_path() / ("octo-res-" + std::to_string(::getpid()));
    fs::create_directories(dir / "map");
    std::ofstream(dir / "map" / "12.txt") << "hello";
    // This file sits one level above the folder given to r, so "../secret" names something that
    // exists and has to be refused for its path.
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
