#pragma once
// The names the ad network and the games service know this game by. They are settings of the build:
// a phone build puts here the values its ad and games consoles issued; these are the desktop values,
// which the desktop clients accept as they stand.
namespace ServiceIds {

// Ad units. Both banner views share one unit.
inline constexpr const char* MY_BANNERS_AD_UNIT_ID = "octogrid-desktop-banner";
inline constexpr const char* MY_INTERSTISIALS_AD_UNIT_ID = "octogrid-desktop-interstitial";
inline constexpr const char* MY_REWARD_AD_UNIT_ID = "octogrid-desktop-rewarded";

// Leaderboards.
inline constexpr const char* leaderboard_classic = "leaderboard_classic";
inline constexpr const char* leaderboard_level = "leaderboard_level";

// Score achievements, in threshold order.
inline constexpr const char* achievement_score_500 = "achievement_score_500";
inline constexpr const char* achievement_score_1000 = "achievement_score_1000";
inline constexpr const char* achievement_score_2000 = "achievement_score_2000";
inline constexpr const char* achievement_score_3000 = "achievement_score_3000";
inline constexpr const char* achievement_score_5000 = "achievement_score_5000";

}  // namespace ServiceIds
