#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/SharedFile.h"

namespace fs = std::filesystem;

namespace {

// The fonts are read once for every thread that opens them; what cannot be read is not kept, so a
// file that turns up later is read then.
TEST(SharedFile, IsReadOnceAndSharedAndWhatCannotBeReadIsTriedAgain) {
    const fs::path dir = fs::temp_directory_path() / ("octo-shared-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    const std::string path = (dir / "font.otf").string();
    EXPECT_EQ(eng::sharedFile(path), nullptr);
    EXPECT_EQ(eng::sharedFile((dir / "folder").string()), nullptr);

    std::string content(70000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 251);
    std::ofstream(path, std::ios::binary) << content;
    std::vector<eng::SharedBytes> seen(6);
    std::vector<std::thread> readers;
    for (auto& s : seen) readers.emplace_back([&s, &path] { s = eng::sharedFile(path); });
    for (auto& t : readers) t.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(*seen[0], content);
    for (const auto& s : seen) EXPECT_EQ(s, seen[0]) << "one copy for everyone";

    // Kept for the process: a change on disk is not seen (fonts do not change under a running game).
    std::ofstream(path, std::ios::binary) << "other";
    EXPECT_EQ(eng::sharedFile(path), seen[0]);
    fs::remove_all(dir);
}

}  // namespace
