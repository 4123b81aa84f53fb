#pragma once
// Saving an SDL surface as a PNG, for the backends' screenshots and for writePng.
#include <string>

#include "SDL.h"

namespace plat {

// Makes the file's folder and writes the surface. False on failure, with SDL's error left set.
bool savePng(SDL_Surface* surface, const std::string& file);

}  // namespace plat
