#include "game/services/StoreLinks.h"

#include <string_view>

#include "engine/Faces.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace StoreLinks {

namespace {

constexpr std::string_view kScheme = "market://";

// What follows the scheme: a page ("details", "dev") and a query of letters, digits, '.', '_', '=',
// '&'. Nothing else can reach the opener, so no link can carry a second argument or another scheme.
bool plainPath(std::string_view path) {
    if (path.empty()) return false;
    for (char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '=' || c == '&' || c == '?';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string webForm(const std::string& link) {
    std::string_view v(link);
    if (!v.starts_with(kScheme)) return "";
    std::string_view path = v.substr(kScheme.size());
    if (!plainPath(path)) return "";
    return std::string(kWebBase) + std::string(path);
}

void open(eng::Platform& platform, const std::string& link) {
    const std::string web = webForm(link);
    if (web.empty()) {
        eng::log("not a store link: " + link);
        return;
    }
    const std::string& target = platform.isAndroid() ? link : web;
    eng::log("store link: " + target);
    platform.openUrl(target);
}

void open(eng::Runtime& rt, const std::string& link) {
    open(eng::platformOf(rt), link);
}

}  // namespace StoreLinks
