// Every sprite name the game's code can ask for is drawn: names written out in the sources, and the
// families built from a prefix and a number ("block_" + colour).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "game/art/Art.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

// Prefixes the game completes with a number, and the numbers it uses.
const std::map<std::string, std::pair<int, int>> kFamilies = {
    {"block_", {1, 7}}, {"chain_0", {1, 9}}, {"chain01_0", {1, 4}}, {"combo_", {2, 6}}, {"m_", {1, 5}},
};

// Literals that name sprites: the atlas's naming scheme, as the code writes it.
const std::regex kSpriteLiteral(
    R"re("((?:ic|btn|txt|bt|badge|panel|ad|cell|board|line|chain|chain01|combo|block|m)_[a-z0-9_]*|bg|glow|white|panel)")re");

std::set<std::string> namesInSources() {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(fs::path(OCTO_SOURCE_DIR) / "game")) {
        if (!e.is_regular_file()) continue;
        const auto ext = e.path().extension();
        if ((ext != ".cpp" && ext != ".h") || e.path().parent_path().filename() == "art") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string src = text.str();
        for (std::sregex_iterator it(src.begin(), src.end(), kSpriteLiteral), end; it != end; ++it) {
            const std::string name = (*it)[1];
            auto family = kFamilies.find(name);
            if (family != kFamilies.end()) {
                for (int n = family->second.first; n <= family->second.second; ++n)
                    names.insert(name + std::to_string(n));
            } else if (name.back() == '_') {
                ADD_FAILURE() << e.path() << " builds sprite names from \"" << name
                              << "\": list its numbers here";
            } else {
                names.insert(name);
            }
        }
    }
    return names;
}

TEST(SpriteNames, EveryNameTheCodeUsesIsDrawnAndNotBlank) {
    const auto names = namesInSources();
    EXPECT_GT(names.size(), 40u) << "the scan found the game's sprite names";
    std::map<std::string, const art::SpriteArt*> atlas;
    const auto sprites = art::drawAtlas(0.75f, std::string(OCTO_ASSETS_DIR) + "/fonts");
    for (const auto& s : sprites) atlas[s.name] = &s;
    for (const std::string& name : names) {
        auto it = atlas.find(name);
        ASSERT_NE(it, atlas.end()) << "no sprite named " << name;
        const eng::Image& img = it->second->image;
        ASSERT_FALSE(img.empty()) << name;
        bool visible = false;
        for (size_t i = 3; i < img.rgba.size() && !visible; i += 4) visible = img.rgba[i] > 0;
        EXPECT_TRUE(visible) << name << " is blank";
    }
}

TEST(SpriteNames, PlayingThroughEveryClassicStateAsksForNoMissingSprite) {
    eng::LogCapture logs;
    scenario::Game game;
    game.deal(8, 25, 7);
    game.play("at 0 board 00056000 00042000 00031000 00027000 00065000 00000000 12300045 67100023\n" +
              game.dropLines(0, 3, 0) + "at 0.8 tap pauseGame\nat 1.2 tap resumeGame\n");
    // A loss with the video offer, the video itself, and the final result.
    game.deal(7, 8, 8);
    game.play("at 0 board 02345671 34567123 45671234 56712345 67123456 71234567 12345672 03456710\n" +
              game.dropLines(0, 0, 0) + "at 4 tap showRewardAds\nat 6 tap adClose\nat 7 dump\n");
    for (const auto& line : logs.lines()) EXPECT_EQ(line.find("no sprite named"), std::string::npos) << line;
}

}  // namespace
