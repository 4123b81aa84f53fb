#pragma once
#include <string>

#include "engine/Media.h"

namespace levels {

// Writes an RGBA image as a PNG file; false when it cannot.
bool writePng(const eng::Image& image, const std::string& file);

}  // namespace levels
