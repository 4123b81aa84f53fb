// The level-file reader on any text, followed by what the stage set-up reads from it (the allowed
// shapes, the missions): a fault may abandon the reading, never crash it, and what it reports holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/rules/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    level::File file;
    const auto fault = level::parse(input, file);
    level::File again;
    if (level::parse(input, again) != fault || again.cubes != file.cubes) std::abort();  // no hidden state

    for (const auto& column : file.cubes)
        for (int code : column)
            if (level::colourOf(code) < 0 || level::chainsOf(code) < 0 || level::chainsOf(code) > 9)
                std::abort();
    if (!file.removeBlock.is_null()) {
        std::vector<int> shapes;
        if (!level::allowedShapes(file.removeBlock, shapes)) {
            for (int s : shapes)
                if (s < 1 || s > 35) std::abort();
            (void)level::dealable(shapes);
        }
    }
    if (!file.mission.is_null()) {
        level::Missions slots;
        (void)level::readMissions(file.mission, slots);
        (void)level::totalMission(slots);
        for (const auto& [key, value] : file.mission.items()) (void)level::text(value), (void)key;
    }
    return 0;
}
