// The command line: what each option sets, what a bad one is told, and that the README's options table
// names every option the program takes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Parses `args` (after the program's name); the error, empty when it was taken.
std::string parse(std::vector<std::string> args, app::Options& o) {
    // The parser reads a main-style argv, so slot 0 has to hold a program name. The list is taken
    // by value, so adding to it leaves the caller's test case as it was.
    args.insert(args.begin(), "octogrid");
    std::vector<char*> argv;
    // The pointers are taken after the insert, since a later change to args could move the strings
    // and leave them dangling.
    for (std::string& a : args) argv.push_back(a.data());
    std::string error;
    const bool ok = app::parseOptions(int(argv.size()), argv.data(), o, error);
    // The two ways of reporting must agree: true comes with an empty error, false with a message.
    EXPECT_EQ(ok, error.empty()) << error;
    return error;
}

TEST(Options, ALongCommandLineSetsEachField) {
    app::Options o;
    ASSERT_EQ(parse({"--headless",
                     "--size",
                     "720x1280",
                     "--seed",
                     "7",
                     "--installed",
                     "a,,b",
                     "--platform",
                     "android",
                     "--frames",
                     "3",
                     "--level",
                     "0",
                     "--level-url",
                     "https://x/map/",
                     "--test",
                     "--write-full-icon",
                     "180",
                     "icon.png",
                     "--record",
                     "r.json"},
                    o),
              "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.seed, 7u);
    // The empty piece between the two commas is dropped, so "a,,b" gives two names and not three.
    EXPECT_EQ(o.installed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.platform, 1);
    EXPECT_EQ(o.frames, 3);
    // Zero is a valid level, while --frames refuses it in the table below.
    EXPECT_EQ(o.level, 0);
    EXPECT_EQ(o.levelUrl, "https://x/map/");
    EXPECT_TRUE(o.test);
    EXPECT_EQ(o.iconSize, 180);
    EXPECT_TRUE(o.iconFull);
    EXPECT_EQ(o.iconFile, "icon.png");
    EXPECT_EQ(o.recordFile, "r.json");
}

TEST(Options, ABadCommandLineSaysWhatIsWrong) {
    // The whole message is compared, not a part of it. "540x" is malformed and "8x8" is well
    // formed, yet both get the same answer, so a size is checked for its range as well as its
    // shape.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--help"}, "unknown option --help"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-1"}, "--seed wants a number"},
        {{"--size", "540x"}, "--size wants WxH, e.g. 540x960"},
        {{"--size", "8x8"}, "--size wants WxH, e.g. 540x960"},
        {{"--platform", "ios"}, "--platform wants android or desktop"},
        {{"--frames", "0"}, "--frames wants a positive number"},
        {{"--write-icon", "64"}, "--write-icon needs a value"},
        {{"--write-icon", "8", "icon.png"}, "--write-icon wants SIZE FILE"},
        {{"--level-url", "ftp://x/"}, "--level-url wants an http or https URL"},
        {{"--level", "100000"}, "--level wants a stage number"},
    };
    for (const auto& [args, error] : cases) {
        app::Options o;
        EXPECT_EQ(parse(args, o), error) << args.front();
    }
}

TEST(Options, TheReadmeNamesEveryOption) {
    // A README that cannot be opened gives an empty text, and the first option looked up then
    // fails the test.
    std::ifstream file(OCTO_SOURCE_DIR "/README.md");
    std::stringstream readme;
    readme << file.rdbuf();
    std::istringstream usage(app::usage());
    std::string line;
    std::getline(usage, line);  // the heading
    while (std::getline(usage, line)) {
        if (line.rfind("  --", 0) != 0) continue;
        // For a line starting "  --seed N" the next space is at 8, so 8 - 2 = 6 characters are
        // taken from position 2: "--seed".
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        // The closing backtick is left out of the search, because a table row may go on with the
        // option's value after its name.
        EXPECT_NE(readme.str().find("| `" + name), std::string::npos) << name;
    }
}

}  // namespace
