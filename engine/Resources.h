#pragma once
#include <optional>
#include <string>

namespace eng {

// The application's own text resources: "map/12" is the file map/12.txt under the assets folder.
class Resources {
public:
    Resources() = default;
    explicit Resources(std::string assetsDir) : dir_(std::move(assetsDir)) {}
    const std::string& dir() const { return dir_; }
    // Nothing for a name that is missing, unreadable, or would leave the assets folder.
    std::optional<std::string> text(const std::string& name) const;

private:
    std::string dir_;
};

}  // namespace eng
