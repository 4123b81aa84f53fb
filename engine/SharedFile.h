#pragma once
// Whole files read once per process and then shared: the fonts are opened by every thread that draws
// sprites and by the labels' renderer, and only the first of them reads the file.
#include <memory>
#include <string>

namespace eng {

using SharedBytes = std::shared_ptr<const std::string>;

// The bytes of the regular file at `path`, read the first time it is asked for and kept for the
// process's life; null when it cannot be read (and then tried again next time).
SharedBytes sharedFile(const std::string& path);

}  // namespace eng
