/*
 * Checks that saved data survives kills, disk errors and damaged files. Most tests lay out a
 * folder by hand, run eng::Prefs or eng::AtomicFile over it, often through a FaultyDisk that stops
 * or fails at a chosen call, and then read the folder back through the real disk. The two sweeping
 * save tests first count the calls of an undisturbed run and then plant a fault at each of them in
 * turn. This relies on a start and save making the same calls whenever the folder holds the same
 * files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tests/engine/FaultyDisk.h"

namespace fs = std::filesystem;

namespace {

// Works on a scratch folder directly, past the code under test, so a test can lay out any state
// and see what is really on the disk. Its members are public because callsOfAWholeRun, a free
// function, uses them too.
class SavedFileTest : public ::testing::Test {
public:
    std::string dir;
    void SetUp() override {
        dir = (fs::temp_directory_path() / ("octo-saved-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name) const { return dir + "/" + name; }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    // A missing file reads as an empty text here, so a test that cares whether a file exists asks
    // names() instead.
    std::string get(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    int setAside() const {
        int n = 0;
        // The comparison adds 1 for a name containing the mark and 0 for any other.
        for (const auto& name : names()) n += name.find(".damaged-") != std::string::npos;
        return n;
    }
    // Replaces the folder's contents with `files`.
    void lay(const std::map<std::string, std::string>& files) const {
        // Everything goes, including temporary and set-aside files, so nothing left by one round
        // can help or spoil the next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [name, text] : files) put(name, text);
    }
    // Maps each file name to its bytes, in the form lay() takes, so a folder can be put back as it
    // was.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& name : names()) out[name] = get(name);
        return out;
    }
};

// What a folder can hold when a save starts, and the value a start reads from it.
struct StartingState {
    const char* name;
    std::map<std::string, std::string> files;
    int old;  // 0: nothing saved yet
};

// The value in old is what a start should settle on. In "damaged with a backup" the main file
// lacks its closing brace, so the backup's 70 counts and not the 8. In "an unfinished save left"
// there is no main file, and the complete temporary copy with 70 goes before the older backup with
// 60. A torn temporary file changes nothing while the main file is good.
const std::vector<StartingState>& startingStates() {
    static const std::vector<StartingState> states = {
        {"normal", {{"prefs.json", R"({"best":70})"}, {"prefs.json.bak", R"({"best":60})"}}, 70},
        {"damaged with a backup", {{"prefs.json", R"({"best":8)"}, {"prefs.json.bak", R"({"best":70})"}}, 70},
        {"backup only", {{"prefs.json.bak", R"({"best":70})"}}, 70},
        {"nothing", {}, 0},
        {"an unfinished save left",
         {{"prefs.json.tmp", R"({"best":70})"}, {"prefs.json.bak", R"({"best":60})"}},
         70},
        {"a torn temporary file", {{"prefs.json", R"({"best":70})"}, {"prefs.json.tmp", R"({"be)"}}, 70},
    };
    return states;
}

// Runs one start and one save of best = `value` on `disk`; true when it ran to its end.
bool startAndSave(const std::string& dir, eng::Disk& disk, int value, bool* saved = nullptr) {
    try {
        eng::Prefs p(dir, disk);
        bool ok = p.set("best", value);
        // Written only when set() returns. After a Stop the caller's variable keeps the value it
        // had.
        if (saved) *saved = ok;
        return true;
    } catch (const test::FaultyDisk::Stop&) {
        return false;
    }
}

// A rehearsal with no fault planted. Its number of disk calls is the last step at which the sweeps
// below can plant one.
int callsOfAWholeRun(const SavedFileTest& t, const StartingState& state) {
    t.lay(state.files);
    test::FaultyDisk disk;
    eng::LogCapture quiet;
    startAndSave(t.dir, disk, 80);
    return disk.calls;
}

// The outer loop kills the first run at step n, and the inner one kills the following start at
// step m over the same remains. With the "normal" state the first run saves 80 over 70 and the
// second saves 90, so after two kills 70, 80 and 90 are all allowed, but a 0 is not.
TEST_F(SavedFileTest, AStartAndSaveStoppedAtAnyStepLeavesTheOldValueOrTheNew) {
    int interrupted = 0, twice = 0;
    for (const StartingState& state : startingStates()) {
        const int total = callsOfAWholeRun(*this, state);
        // Guards against a sweep that passes because hardly any call went through the faulty disk.
        ASSERT_GT(total, 3) << state.name;
        for (int n = 1; n <= total; ++n) {
            lay(state.files);
            test::FaultyDisk first;
            first.stopAt = n;
            eng::LogCapture quiet;
            // Step n lies within the counted run, so the stop has to happen. A run that finishes
            // here made fewer calls than the rehearsal did.
            ASSERT_FALSE(startAndSave(dir, first, 80)) << state.name << ": no step " << n;
            const std::string where = std::string(state.name) + ", stopped at " + first.log.back();
            ++interrupted;
            // Taken once, because each inner round changes the folder and has to begin from the
            // same remains.
            const auto left = snapshot();

            // The next start is stopped at each of its own steps in turn too.
            for (int m = 1;; ++m) {
                lay(left);
                test::FaultyDisk second;
                second.stopAt = m;
                bool finished = startAndSave(dir, second, 90);
                // This is one more start, on the real disk, and it may itself repair the folder.
                // That is why the finished case below reads the value a second time.
                int v = eng::Prefs(dir).get("best");
                if (finished) {
                    EXPECT_EQ(v, 90) << where << ", then a whole run";
                    EXPECT_EQ(eng::Prefs(dir).get("best"), 90) << where;
                    break;
                }
                ++twice;
                EXPECT_TRUE(v == 90 || v == 80 || v == state.old)
                    << where << ", then at " << second.log.back() << ": read " << v;
                // With nothing saved at first, 0 is a fair answer. In the other states it would
                // mean that the saved data was lost.
                EXPECT_FALSE(state.old != 0 && v == 0) << where << ": back to the defaults";
            }
        }
    }
    std::cout << "steps interrupted: " << interrupted << " single, " << twice << " double\n";
    RecordProperty("interrupted", interrupted);
}

// Unlike a kill, a failed call returns its error and the program goes on, so each run must reach
// its end and either report the save as done or log something.
TEST_F(SavedFileTest, AStepThatFailsNeverLosesDataAndASaveReportedAsDoneIsThere) {
    int failed = 0;
    for (const StartingState& state : startingStates()) {
        const int total = callsOfAWholeRun(*this, state);
        for (int n = 1; n <= total; ++n) {
            for (int error : {EIO, ENOSPC, EPERM}) {
                lay(state.files);
                test::FaultyDisk disk;
                disk.failAt = n;
                disk.failWith = error;
                bool saved = false;
                {
                    eng::LogCapture logs;
                    ASSERT_TRUE(startAndSave(dir, disk, 80, &saved));
                    EXPECT_TRUE(saved || !logs.lines().empty()) << "a failure must be logged";
                }
                const std::string where =
                    std::string(state.name) + ", " + std::strerror(error) + " at " + disk.log[size_t(n - 1)];
                eng::LogCapture quiet;
                int v = eng::Prefs(dir).get("best");
                // A save reported as done allows only 80. One reported as failed may leave either
                // value, since the error can come after the new file is already in place.
                if (saved)
                    EXPECT_EQ(v, 80) << where << ": reported as saved";
                else
                    EXPECT_TRUE(v == 80 || v == state.old) << where << ": read " << v;
                ++failed;
            }
        }
    }
    std::cout << "steps failed: " << failed << "\n";
    RecordProperty("failed", failed);
}

TEST_F(SavedFileTest, AKillLeavingOnlyTheNewTemporaryFileIsRecoveredAtTheNextStart) {
    put("prefs.json.tmp", R"({"best":80})");
    eng::LogCapture logs;
    eng::Prefs p(dir);
    EXPECT_EQ(p.get("best"), 80);
    EXPECT_TRUE(logs.contains("restored from the unfinished save"));
    // The whole folder is compared: the temporary file has taken the saved name, and nothing was
    // set aside.
    EXPECT_EQ(names(), std::set<std::string>{"prefs.json"});
    EXPECT_TRUE(p.set("best", 81));
    EXPECT_EQ(get("prefs.json.bak"), R"({"best":80})") << "the recovered copy is the backup now";
}

TEST_F(SavedFileTest, AFileThatCannotBeReadIsLeftWhereItIsAndNeverOverwritten) {
    for (int error : {EACCES, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        lay({{"prefs.json", R"({"best":70})"}, {"prefs.json.bak", R"({"best":60})"}});
        test::FaultyDisk disk;
        // The key is matched against the end of the path, so prefs.json.bak stays readable. The
        // test can then tell that the backup is passed over on purpose.
        disk.readErrors["prefs.json"] = error;
        eng::LogCapture logs;
        eng::Prefs p(dir, disk);
        // The result is 0 and not the backup's 60: a file that cannot be read may still be good,
        // so it is not treated like a damaged one. Saving over it would destroy the 70 it holds.
        EXPECT_EQ(p.get("best"), 0) << "this run plays on with defaults";
        EXPECT_FALSE(p.saving());
        EXPECT_TRUE(
            logs.contains(std::string("cannot read ") + file("prefs.json") + " (" + std::strerror(error)));
        EXPECT_FALSE(logs.contains("damaged"));
        EXPECT_FALSE(p.set("best", 5));
        EXPECT_EQ(p.get("best"), 5) << "kept in memory";
        EXPECT_EQ(get("prefs.json"), R"({"best":70})");
        EXPECT_EQ(get("prefs.json.bak"), R"({"best":60})");
        EXPECT_EQ(setAside(), 0);
        EXPECT_EQ(eng::Prefs(dir).get("best"), 70) << "readable again, nothing was lost";
    }
}

TEST_F(SavedFileTest, EveryDamagedFileSetAsideKeepsANameOfItsOwn) {
    for (const char* torn : {R"({"best":1)", R"({"best":2)", R"({"best":3)"}) {
        put("prefs.json", torn);
        eng::LogCapture logs;
        eng::Prefs p(dir);
        EXPECT_TRUE(logs.contains("is damaged; moved aside to"));
    }
    EXPECT_EQ(setAside(), 3) << "three in the same second, none replaced";
    std::set<std::string> kept;
    for (const auto& name : names())
        if (name.find(".damaged-") != std::string::npos) kept.insert(get(name));
    // Comparing the contents shows that each torn text survived, which the count of names alone
    // would not.
    EXPECT_EQ(kept, (std::set<std::string>{R"({"best":1)", R"({"best":2)", R"({"best":3)"}));
}

TEST_F(SavedFileTest, ADamagedFileThatCannotBeMovedAsideSaysSoAndIsNotOverwritten) {
    put("prefs.json", R"({"best":7)");
    put("prefs.json.bak", R"({"best":70})");
    test::FaultyDisk disk;
    disk.failAt = 3;  // read prefs.json, look for a free name, rename
    disk.failWith = EROFS;
    eng::LogCapture logs;
    eng::Prefs p(dir, disk);
    // Makes sure the planted error hit the rename. If the order of the calls changes, the test
    // stops here and does not go on with some other fault.
    ASSERT_EQ(disk.log[2].rfind("rename", 0), 0u) << disk.log[2];
    EXPECT_TRUE(logs.contains("cannot be moved aside"));
    EXPECT_FALSE(logs.contains("moved aside to"));
    EXPECT_EQ(p.get("best"), 70) << "the backup is still read";
    // The damaged file still holds the saved name, so a save would have to overwrite it, and set()
    // refuses.
    EXPECT_FALSE(p.set("best", 71));
    EXPECT_EQ(get("prefs.json"), R"({"best":7)");
}

// Anything but a regular file under the saved name is never opened for reading (a FIFO would block
// the start for ever) and is moved aside. The start runs in a child, so a hang fails the test.
TEST_F(SavedFileTest, AFileLargerThanAnySavedCopyIsSetAsideUnreadAndTheBackupServes) {
    put("prefs.json.bak", R"({"best":70})");
    put("prefs.json", "{}");
    fs::resize_file(file("prefs.json"), 50 << 20);  // sparse: what a hostile file can be at no cost
    eng::LogCapture log;
    eng::Prefs p(dir);
    EXPECT_EQ(p.get("best"), 70);
    EXPECT_TRUE(log.contains("is too large to be a saved copy; moved aside to "));
    EXPECT_EQ(setAside(), 1);

    // The cap itself is still a file the game reads.
    put("big", std::string(size_t(eng::Disk::kLargest), 'x'));
    EXPECT_EQ(eng::readFile(file("big"))->size(), size_t(eng::Disk::kLargest));
    put("big", std::string(size_t(eng::Disk::kLargest) + 1, 'x'));
    // One byte past the cap gives no text at all, not a shortened one.
    EXPECT_EQ(eng::readFile(file("big")), std::nullopt);
}

TEST_F(SavedFileTest, AFifoOrAFolderInPlaceOfTheSavedFileIsSetAsideWithoutBlocking) {
    // Opening a FIFO for reading normally waits until something opens it for writing, and here
    // nothing does.
    ASSERT_EQ(::mkfifo(file("prefs.json").c_str(), 0600), 0);
    fs::create_directories(file("prefs.json.tmp"));
    put("prefs.json.bak", R"({"best":70})");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports only through its exit code, 0 when it read 70 and then saved 71. It leaves
    // by _exit so that it does not return into the test runner and carry on with the parent's
    // tests.
    if (child == 0) {
        eng::LogCapture quiet;
        eng::Prefs p(dir);
        ::_exit(p.get("best") == 70 && p.set("best", 71) ? 0 : 1);
    }
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With WNOHANG the call returns 0 while the child is still running, which lets the parent
    // watch the deadline.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // A child that is late is killed and then waited for, so that no process stays behind when
        // the test fails.
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the start is blocked on the FIFO";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read by the parent from the disk, so the child's save is shown to have lasted beyond its
    // process.
    EXPECT_EQ(eng::Prefs(dir).get("best"), 71);
    EXPECT_EQ(setAside(), 2) << "the FIFO and the folder";
}

TEST_F(SavedFileTest, AnEraseStoppedAtAnyStepLeavesTheLastCopyOrNothingNeverAnOlderOne) {
    const std::map<std::string, std::string> saved = {{"game.json", R"({"move":7})"},
                                                      {"game.json.bak", R"({"move":6})"}};
    // The check handed to load(), deciding which text counts as a good copy. It looks only at the
    // beginning.
    auto good = [](const std::string& text) { return text.rfind(R"({"move":)", 0) == 0; };
    // Runs until n is past the last call of load and erase together, when the erase finishes and
    // the folder must be empty.
    for (int n = 1;; ++n) {
        lay(saved);
        test::FaultyDisk disk;
        disk.stopAt = n;
        bool finished = true;
        try {
            eng::AtomicFile f(file("game.json"), "saved game", disk);
            f.load(good);
            EXPECT_TRUE(f.erase());
        } catch (const test::FaultyDisk::Stop&) {
            finished = false;
        }
        eng::LogCapture quiet;
        eng::AtomicFile again(file("game.json"), "saved game");
        auto loaded = again.load(good);
        if (finished) {
            EXPECT_EQ(loaded.source, eng::AtomicFile::Source::none);
            EXPECT_TRUE(names().empty());
            break;
        }
        // Move 6 from the backup must never come back. If the main file went first, a stop right
        // after it would leave that older copy as the only one.
        EXPECT_TRUE(loaded.text.empty() || loaded.text == R"({"move":7})")
            << "stopped at " << disk.log.back();
    }
}

}  // namespace
