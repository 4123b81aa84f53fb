// The script reader on any text, and the lines it accepts played for a few frames on a bare runtime
// with the game's own verbs installed: nothing a script says may crash the program.
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/layouts/Screens.h"
#include "tests/engine/TestPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    eng::LogCapture quiet;
    std::stringstream out;
    auto script = eng::Script::parse(input, out);
    if (!script) return 0;
    layouts::installScriptCommands(*script);
    test::TestPlatform platform;
    eng::Runtime rt(platform);
    rt.setScript(std::move(script));
    for (int frame = 0; frame < 90 && !rt.quitting() && !rt.script()->finished(); ++frame) rt.frame();
    return 0;
}
