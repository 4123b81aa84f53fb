// The cache folder belongs to the user, who may put anything under a cache file's name. A start never
// waits on what it finds there: the real program, in a window of SDL's dummy driver, must finish.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Started {
    int code;
    double seconds;
};

// The game for a second and a half (its first second's labels are kept then), bounded by `timeout` so
// that a hang fails the test instead of stalling it. With `shot`, its first frame is written there.
Started start(const fs::path& cacheHome, const fs::path& data, const fs::path& shot = {}) {
    const fs::path script = data.parent_path() / "quit.txt";
    std::ofstream out(script);
    if (!shot.empty()) out << "at 0 screenshot " << shot.string() << "\n";
    out << "at 1.5 quit\n";
    out.close();
    const std::string command = "timeout -k 5 30 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" +
                                cacheHome.string() + "' '" OCTO_GAME_BINARY "' --data-dir '" + data.string() +
                                "' --script '" + script.string() + "' >/dev/null 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds};
}

std::string bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> cacheFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".bin") files.push_back(entry.path());
    return files;
}

TEST(CacheFiles, AFifoAFolderOrADeviceUnderACacheNameIsPassedOverAndTheStartFinishes) {
    const fs::path root = fs::temp_directory_path() / ("octo-cache-files-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path cache = root / "cache" / "octogrid";
    ASSERT_EQ(start(root / "cache", root / "data").code, 0) << "a first start fills the cache";
    const std::vector<fs::path> files = cacheFiles(cache);
    for (const char* prefix : {"atlas-", "cues-", "labels-"}) {
        bool found = false;
        for (const fs::path& f : files) found = found || f.filename().string().rfind(prefix, 0) == 0;
        EXPECT_TRUE(found) << prefix;
    }

    enum Kind { fifo, folder, device };
    for (Kind kind : {fifo, folder, device}) {
        SCOPED_TRACE(kind == fifo ? "FIFO" : kind == folder ? "folder" : "/dev/zero");
        for (const fs::path& f : files) {
            fs::remove_all(f);
            if (kind == fifo) {
                ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
            } else if (kind == folder) {
                fs::create_directory(f);
            } else {
                fs::create_symlink("/dev/zero", f);
            }
        }
        const Started run = start(root / "cache", root / "data");
        EXPECT_EQ(run.code, 0) << "124 or 137: the start hung and was stopped";
        EXPECT_LT(run.seconds, 20);
        // A FIFO or a link is replaced by the file made again; a folder cannot be, and stays passed over.
        for (const fs::path& f : files)
            EXPECT_EQ(fs::is_regular_file(fs::symlink_status(f)), kind != folder) << f.filename();
    }
    fs::remove_all(root);
}

// A window begins its atlas before SDL starts: a first start draws it early, a later one reads the
// pictures its first screen showed last time into their textures while that screen is built, and one
// whose note of them is damaged reads each as it is asked for. Each shows the same first frame.
TEST(CacheFiles, AWindowShowsTheSameFirstFrameWhetherItDrawsReadsAheadOrReadsWhenAsked) {
    const fs::path root = fs::temp_directory_path() / ("octo-window-start-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path cache = root / "cache" / "octogrid";
    ASSERT_EQ(start(root / "cache", root / "data", root / "drawn.png").code, 0);
    fs::path shown;
    for (const fs::path& f : cacheFiles(cache))
        if (f.filename().string().rfind("shown-", 0) == 0) shown = f;
    ASSERT_FALSE(shown.empty()) << "the first screen's pictures are noted";
    const std::string note = bytes(shown);
    const std::string drawn = bytes(root / "drawn.png");
    ASSERT_FALSE(drawn.empty());

    ASSERT_EQ(start(root / "cache", root / "data", root / "ahead.png").code, 0);
    EXPECT_TRUE(bytes(root / "ahead.png") == drawn) << "read ahead";
    EXPECT_EQ(bytes(shown), note) << "the same pictures, not noted again";

    std::string damaged = note;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    std::ofstream(shown, std::ios::binary | std::ios::trunc) << damaged;
    ASSERT_EQ(start(root / "cache", root / "data", root / "asked.png").code, 0);
    EXPECT_TRUE(bytes(root / "asked.png") == drawn) << "read when asked for";
    EXPECT_EQ(bytes(shown), note) << "noted again";
    fs::remove_all(root);
}

}  // namespace
