/*
 * Stands in for screen, sound and clock. The runtime's calls are counted or recorded in public
 * fields for tests to read, and tests set other fields to steer what the runtime is told next.
 */
#pragma once
// A minimal backend for runtime tests: fixed 1/60 s steps, a 540 x 960 screen, nothing drawn.
#include <string>
#include <utility>
#include <vector>

#include "engine/Platform.h"

namespace test {

class TestPlatform : public eng::Platform {
public:
    bool android = false;
    int width = 540, height = 960;
    std::vector<std::string> played;
    std::vector<std::string> urls;
    int nextTexture = 0;

    bool isAndroid() const override { return android; }
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    void requestSize(int w, int h) override { width = w, height = h; }
    // Leaves the input state untouched, so presses have to come from elsewhere, such as a script.
    void pollInput(eng::InputState&) override {}
    int createTexture(const eng::Image&) override { return nextTexture++; }
    void destroyTexture(int) override {}
    int presents = 0, skips = 0;
    bool lost = false;
    void present(const eng::DrawList&) override { ++presents; }
    void skipPresent() override { ++skips; }
    // Reports a loss once: reading the flag also clears it.
    bool takeLostFrame() override { return std::exchange(lost, false); }
    bool screenshot(const std::string&) override { return false; }
    // Each sound gets the number 0, so played tells how many were started, not which.
    int loadSound(eng::SoundData) override { return 0; }
    void playSound(int sound, float) override { played.push_back(std::to_string(sound)); }
    void openUrl(const std::string& url) override { urls.push_back(url); }
    double step = 1.0 / 60;  // seconds a frame
    double frameDelta() override { return step; }
    void log(const std::string&) override {}
};

}  // namespace test
