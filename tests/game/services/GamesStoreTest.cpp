/*
 * Exercises the store behind the games service: best scores and achievement progress kept in a
 * JSON file. Each test gets an empty directory of its own, and persistence is checked by opening a
 * second store on the same file. A file that cannot be read in full is moved aside and the store
 * starts empty, while a store built without a path touches no disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "game/services/GamesStore.h"

namespace {

namespace fs = std::filesystem;

class GamesStoreTest : public ::testing::Test {
protected:
    fs::path dir;
    std::string file;
    void SetUp() override {
        // The test's name is part of the path, so tests running side by side do not share a
        // directory.
        dir = fs::temp_directory_path() /
              ("octo-games-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, since some tests count the files
        // here.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "games_service.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, so it is flushed and closed by the end of the statement, before a
    // store opens the file.
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    int filesIn() { return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
};

TEST_F(GamesStoreTest, KeepsTheBestScoreOfEachLeaderboardAcrossRestarts) {
    // 2 to the power 40 does not fit in 32 bits, so a score narrowed on its way to the file or
    // back would be caught.
    const int64_t big = int64_t(1) << 40;
    {
        GamesStore store(file);
        EXPECT_FALSE(store.best("a"));
        EXPECT_TRUE(store.submitScore("a", 520));
        // A lower score returns false and leaves the best at 520, as the reopened store confirms.
        EXPECT_FALSE(store.submitScore("a", 300));
        EXPECT_TRUE(store.submitScore("b", big));
    }
    GamesStore again(file);
    EXPECT_EQ(again.best("a"), 520);
    EXPECT_EQ(again.best("b"), big);
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << "no temporary file is left behind";
}

TEST_F(GamesStoreTest, AnAchievementUnlocksOnceAndStaysUnlocked) {
    {
        GamesStore store(file);
        // The result is true only for the report that unlocks: 40 is too little, the first 100
        // unlocks, and later reports change nothing, even a lower one.
        EXPECT_FALSE(store.reportProgress("x", 40));
        EXPECT_TRUE(store.reportProgress("x", 100));
        EXPECT_FALSE(store.reportProgress("x", 100));
        EXPECT_FALSE(store.reportProgress("x", 10));
        // Every comparison with NaN is false, so it could slip past a range check; the progress
        // must stay 0.
        EXPECT_FALSE(store.reportProgress("y", std::nan("")));
    }
    GamesStore again(file);
    EXPECT_TRUE(again.unlocked("x"));
    EXPECT_EQ(again.progress("y"), 0);
}

TEST_F(GamesStoreTest, DamagedFileIsMovedAsideAndTheServiceStartsAfresh) {
    const char* damaged[] = {
        "{\"scores\": {\"a\": 5}, \"achiev",                                  // cut short
        "[1, 2, 3]",                                                          // not an object
        "{\"scores\": {\"a\": \"five\"}, \"achievements\": {}}",              // wrong type
        "{\"scores\": {\"a\": 18446744073709551615}, \"achievements\": {}}",  // beyond 64 bits
        "{\"scores\": {}}",                                                   // a section missing
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Empties the directory for each text, so the single file counted below is this turn's
        // copy.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(text);
        eng::LogCapture logs;
        GamesStore store(file);
        EXPECT_TRUE(logs.contains("damaged"));
        EXPECT_FALSE(store.best("a"));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(filesIn(), 1) << "the damaged copy is kept for a look";
        // After the damage the store must still save: a second store reads the 9 back from a new
        // file.
        store.submitScore("a", 9);
        EXPECT_EQ(GamesStore(file).best("a"), 9);
    }
}

TEST_F(GamesStoreTest, WithoutAFileEverythingStaysInMemory) {
    GamesStore store;
    EXPECT_TRUE(store.submitScore("a", 1));
    EXPECT_EQ(store.best("a"), 1);
    EXPECT_EQ(filesIn(), 0);
}

}  // namespace
