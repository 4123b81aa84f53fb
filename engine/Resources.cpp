#include "engine/Resources.h"

#include <sstream>

#include "engine/AtomicFile.h"

namespace eng {

std::optional<std::string> Resources::text(const std::string& name) const {
    // Names come from game data; keep them inside the assets folder.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == ".." || part == "." || part.empty()) return std::nullopt;
    return readFile(dir_ + "/" + name + ".txt");
}

}  // namespace eng
