#pragma once
// Links into the application store: the maker's developer page and one game's page. The values are
// settings of the build. A phone opens "market://" links in its store app; a desktop has no handler for
// that scheme, so it opens the same page in the store's web form instead.
#include <string>

namespace eng {
class Platform;
class Runtime;
}  // namespace eng

namespace StoreLinks {

// The maker's developer page, as the store app knows it.
inline constexpr const char* kDeveloperPage = "market://dev?id=6120455021087316154";
// The store page of one application: this prefix followed by its id.
inline constexpr const char* kDetailsPrefix = "market://details?id=";
// What stands for "market://" in the store's web form of the same page.
inline constexpr const char* kWebBase = "https://play.google.com/store/apps/";

// The web form of a "market://" link ("market://details?id=X" -> kWebBase + "details?id=X"); empty when
// the link is not a store link this game makes.
std::string webForm(const std::string& link);

// Opens a store link: as it stands on Android, in its web form elsewhere, the opened link written to
// the log. Only the platform's URL opener is used, never a shell; a link that is not a store link of
// the expected shape is refused with a log line.
void open(eng::Platform& platform, const std::string& link);
void open(eng::Runtime& rt, const std::string& link);

}  // namespace StoreLinks
