// The suites' entry point. The environment every test runs in is set here rather than by ctest, so
// that running the test program by hand gives the same results: no real video or audio device, and
// the assets of this build.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("OCTOGRID_ASSETS", OCTO_ASSETS_DIR, 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
