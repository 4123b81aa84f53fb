// The saved game's file: what is written reads back the same, and anything else is refused with a
// reason, never half-trusted.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/classic/SavedGame.h"

namespace {

// A game that the reader accepts, with fields set away from zero so that a value lost on the way
// shows up in the comparison. Its parts must agree: one piece is used and parkBlockCount is 1. The
// 7 in nums and the piece type 35 are the largest accepted, as the cases below refuse 8 and 36.
SavedGame sample(const std::string& mode) {
    SavedGame g;
    g.mode = mode;
    g.nums[0][0] = 3;
    g.nums[7][2] = 7;
    g.pieces = {{{14, true}, {2, false}, {35, false}}};
    g.score = 1234;
    g.bestAtStart = 900;
    g.continueTime = 2;
    g.makeBlockTime = 12;
    g.tier = 3;
    g.parkBlockCount = 1;
    // Taken before the stage changes, so a classic game's colours equal its values. In a stage
    // they may differ, as 1 and 5 do at [0][0], but a filled cell needs a colour.
    g.colours = g.nums;
    if (mode == "stage") {
        g.nums[0][0] = 1;  // a start cell holds 1 and shows its own colour
        g.colours[0][0] = 5;
        // This cell holds 7. A lock on an empty cell would be refused.
        g.locks[7][2] = 2;
        g.level = 12;
        g.levelDigest = digestOf("level text");
        g.missions = {300, 4, 0, 12};
    }
    return g;
}

TEST(SavedGame, WhatIsWrittenReadsBackTheSameInBothModes) {
    for (const char* mode : {"classic", "stage"}) {
        SCOPED_TRACE(mode);
        std::string why;
        auto back = SavedGame::fromJson(sample(mode).toJson(), why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(*back, sample(mode));
    }
}

TEST(SavedGame, DamagedCutShortOrForeignFilesAreRefusedWithTheReason) {
    // Starts from the good sample and makes a single change, so one broken rule accounts for each
    // refusal.
    auto with = [](const std::function<void(nlohmann::json&)>& change, const char* mode = "classic") {
        nlohmann::json j = nlohmann::json::parse(sample(mode).toJson());
        change(j);
        return j.dump();
    };
    struct Case {
        std::string text;
        std::string why;
    };
    const std::string good = sample("classic").toJson();
    // The two large scores fail differently: 1e12 is stored as a floating-point number and so
    // counts as no score, while 99999999999 is an integer, but beyond the range.
    const Case cases[] = {
        {"", "not a saved game"},
        {good.substr(0, good.size() / 2), "not a saved game"},
        {"[1, 2]", "not a saved game"},
        {with([](auto& j) { j["format"] = 2; }), "another format"},
        {with([](auto& j) { j["catalogue"] = "0000"; }), "other shapes"},
        {with([](auto& j) { j["mode"] = "puzzle"; }), "unknown mode"},
        {with([](auto& j) { j["nums"][3][4] = 8; }), "nums out of range"},
        {with([](auto& j) { j["nums"][3].erase(0); }), "nums cut short"},
        {with([](auto& j) { j["pieces"][1]["type"] = 36; }), "type out of range"},
        {with([](auto& j) { j["score"] = -1; }), "score out of range"},
        {with([](auto& j) { j["score"] = 1e12; }), "no score"},
        {with([](auto& j) { j["score"] = 99999999999LL; }), "score out of range"},
        {with([](auto& j) { j["continueTime"] = 4; }), "continueTime out of range"},
        {with([](auto& j) { j["parkBlockCount"] = 2; }), "disagree"},
        {with([](auto& j) { j.erase("tier"); }), "no tier"},
        {with([](auto& j) { j["colours"][0][0] = 0; }, "stage"), "colours and values disagree"},
        {with([](auto& j) { j.erase("colours"); }, "stage"), "no colours"},
        {with([](auto& j) { j["missions"].erase(3); }, "stage"), "no missions"},
        {with([](auto& j) { j.erase("levelDigest"); }, "stage"), "no level digest"},
        {with([](auto& j) { j["locks"][7][2] = 1; }), "chains in a classic game"},
        {with([](auto& j) { j["locks"][4][4] = 1; }, "stage"), "a chain on an empty cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(SavedGame::fromJson(c.text, why));
        // Looks for a fragment of the message, so a file refused on some other ground fails the
        // test.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace
