#pragma once
// Writing pictures: the only way the program makes a PNG file (icons, contact sheets, screenshots).
#include <string>

#include "engine/Media.h"

namespace plat {

// Writes an RGBA image as a PNG file, making its folder first. False, after a log line, when the image
// is empty or the file cannot be written.
bool writePng(const eng::Image& image, const std::string& file);

}  // namespace plat
