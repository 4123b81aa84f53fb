// The more-games screen as a player meets it: the whole program, headless, started on "MORE".
#include <gtest/gtest.h>

#include <set>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "game/ground/Names.h"
#include "game/services/DesktopAndroidBridge.h"
#include "game/services/MoreCatalogue.h"
#include "game/services/MoreManager.h"
#include "game/services/StoreLinks.h"
#include "tests/support/Scenario.h"

namespace {

using scenario::Json;

// Each test adds what it needs to this start: a seed, installed games, or android(), which comes
// after desktop() and, by the store links expected below, takes its place.
scenario::Start more() {
    return scenario::Start().on(names::moreScreen).desktop();
}

MoreManager& manager(scenario::Game& game) {
    return *game.rt().find<MoreManager>(names::moreManager);
}

// Runs the game up to a dump and returns that dump's slots in their order, so index j belongs to
// slot j+1. With no dump it returns a null value, as back() on an empty vector is undefined.
Json slots(scenario::Game& game) {
    auto d = game.play("at 0.05 dump\n");
    return d.empty() ? Json() : d.back()["slots"];
}

std::vector<std::string> ids(const Json& slots) {
    std::vector<std::string> out;
    for (auto& s : slots) out.push_back(s["id"]);
    return out;
}

TEST(MoreGames, SlotsShowTheCatalogueShuffledWithoutTheRunningGame) {
    // Fixed seeds make both draws repeatable, so comparing the two orders cannot fail by chance.
    scenario::Game first(more().seeded(1)), second(more().seeded(2));
    const Json a = slots(first), b = slots(second);
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(manager(first).appname.size(), MoreCatalogue::kGames.size() - 1);
    for (const auto& name : manager(first).appname) EXPECT_NE(name, MoreCatalogue::kRunningApp);
    const auto shown = ids(a);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << "no game twice";
    EXPECT_NE(shown, ids(b)) << "two starts draw two orders";
    for (auto& s : a) {
        EXPECT_EQ(s["grey"], false) << "nothing is installed by default";
        EXPECT_EQ(s["pressable"], true);
    }
    // Every slot shows its game's icon, by the id's third part, and every game of the catalogue has one.
    for (size_t j = 0; j < 12; ++j)
        EXPECT_EQ(manager(first).imgs[j]->spriteName, std::string(MoreCatalogue::shortName(shown[j])));
    // Goes through the whole catalogue, whatever the draw put into the twelve slots. An id such as
    // com.lanternfish.orbit must yield orbit; an icon name equal to the whole id means that it did
    // not split.
    for (const auto& g : MoreCatalogue::kGames) {
        const std::string icon(MoreCatalogue::shortName(g.id));
        EXPECT_NE(first.rt().atlas().find(icon), nullptr) << icon;
        EXPECT_NE(icon, g.id) << "three dot-separated parts";
    }
}

TEST(MoreGames, AnInstalledGameIsGreyBadgedAndIgnoresPresses) {
    // Only the sequel is installed: the game whose id is its prefix counts as installed too.
    scenario::Game game(more().install("com.lanternfish.tiles2"));
    const Json shown = slots(game);
    MoreManager& m = manager(game);
    int greyed = 0;
    for (size_t j = 0; j < shown.size(); ++j) {
        const std::string id = shown[j]["id"];
        // The expected state: tiles was not installed itself, but its id is a prefix of tiles2, so
        // both must be marked.
        const bool installed = id == "com.lanternfish.tiles" || id == "com.lanternfish.tiles2";
        SCOPED_TRACE(id);
        EXPECT_EQ(shown[j]["grey"], installed);
        EXPECT_EQ(shown[j]["pressable"], !installed);
        EXPECT_EQ(m.getimgs[j]->object().activeSelf(), installed) << "the badge";
        EXPECT_EQ(m.imgs[j]->object().child("hot")->activeSelf(), !installed);
        greyed += installed;
        if (!installed) continue;
        const eng::Color c = m.imgs[j]->color;
        EXPECT_FLOAT_EQ(c.r, 0.4f);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
        // A fresh capture for each installed slot, begun just before its tap, so the check sees
        // only what this press logs.
        eng::LogCapture logs;
        game.play("at 0.05 tap slot" + std::to_string(j + 1) + "\n");
        EXPECT_FALSE(logs.contains("store link")) << "an installed game's slot does nothing";
    }
    // Without this the colour and tap checks could go unrun, as the loop skips them for every game
    // that is not installed.
    EXPECT_GE(greyed, 1) << "with this seed at least one of the two is among the twelve shown";
}

TEST(MoreGames, IconsOpenTheirGamesStorePage) {
    struct Case {
        scenario::Start start;
        const char* prefix;
    };
    const Case cases[] = {{more(), "https://play.google.com/store/apps/details?id="},
                          {more().android(), "market://details?id="}};
    for (const Case& c : cases) {
        scenario::Game game(c.start);
        // Called only to run the game to a dump before appname is read and a slot is pressed; the
        // result is not needed.
        slots(game);
        // Index 2 goes with slot3, as the names count from 1 and appname from 0.
        const std::string third = manager(game).appname[2];
        eng::LogCapture logs;
        game.play("at 0.05 tap slot3\n");
        EXPECT_TRUE(logs.contains(std::string("store link: ") + c.prefix + third)) << c.prefix;
    }
}

TEST(MoreGames, TheMoreAndNextButtons) {
    scenario::Game game(more());
    eng::LogCapture logs;
    game.play("at 0.05 tap more\n");
    EXPECT_TRUE(logs.contains("store link: https://play.google.com/store/apps/dev?id="))
        << "the maker's page";
    auto d = game.play("at 0.05 tap next\nat 0.2 dump\n");
    ASSERT_EQ(d.size(), 1u);
    // The more screen must be entry 0 of the list, or entry 1 would not be the one that next is
    // expected to open.
    EXPECT_EQ(game.rt().screenList()[0], names::moreScreen);
    EXPECT_EQ(d[0]["screen"], game.rt().screenList()[1]);
}

TEST(MoreGames, OnAndroidThePluginIsAskedAndItsAnswerMarksTheGames) {
    scenario::Game game(more().android().install("com.lanternfish.orbit").install("com.lanternfish.hexfall"));
    const Json shown = slots(game);
    auto& bridge = desktopAndroidBridge(game.rt());
    // One call serves the whole screen, not one for each slot; stopping here also guards the index
    // on the next line.
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0], "com.tovrik.test.MainActivity.loadApps");
    for (auto& s : shown) {
        const std::string id = s["id"];
        EXPECT_EQ(s["grey"], id == "com.lanternfish.orbit" || id == "com.lanternfish.hexfall") << id;
    }
}

TEST(MoreGames, ABadSlotNameOpensNothing) {
    scenario::Game game(more());
    eng::Runtime& rt = game.rt();
    // Names outside slot1 to slot12: a number too low, one with a letter after it, one too high, a
    // cut-off prefix and no number at all.
    for (const char* name : {"slot0", "slot13x", "slot99", "slo", "slot"}) {
        eng::Object& fake = rt.createRoot(name);
        eng::LogCapture logs;
        rt.find(names::moreManager)->call("btnClick", {fake.ref()});
        EXPECT_FALSE(logs.contains("store link")) << name;
        fake.destroy();
    }
}

TEST(StoreLinks, OnlyPlainStoreLinksHaveAWebForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"market://details?id=com.lanternfish.orbit",
         "https://play.google.com/store/apps/details?id=com.lanternfish.orbit"},
        {"market://dev?id=6120455021087316154",
         "https://play.google.com/store/apps/dev?id=6120455021087316154"},
        {"https://example.com/", ""},
        {"market://details?id=a b", ""},
        {"market://details?id=a;rm", ""},
        {"market://details?id=a\"$(x)", ""},
        {"market://", ""},
    };
    for (auto [link, web] : cases) EXPECT_EQ(StoreLinks::webForm(link), web) << link;
}

}  // namespace
