#pragma once
// Where the game keeps its saved values and where it finds its assets.
#include <string>

namespace plat {

// The per-user data folder (SDL's preference path for "octogrid"), ending in '/'.
std::string defaultDataDir();

// The per-user cache folder, for what the game can make again: $XDG_CACHE_HOME/octogrid, else
// ~/.cache/octogrid; a "cache" folder in the data folder where there is no home (Android); none
// (empty) in a browser page.
std::string defaultCacheDir();

// The assets folder: $OCTOGRID_ASSETS if set; else "assets" beside the executable (the build tree);
// else the installed share/octogrid/assets beside the executable's bin/; else "assets" in the
// current directory.
std::string findAssetsDir();

}  // namespace plat
