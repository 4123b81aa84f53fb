#include <array>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Script.h"
#include "game/classic/ClassicManager.h"
#include "game/ground/Names.h"
#include "game/layouts/Screens.h"

namespace layouts {

namespace {

ClassicManager* controller(eng::Runtime& rt) {
    for (const char* name : names::gameControllers)
        if (auto* cm = rt.find<ClassicManager>(name)) return cm;
    eng::log("script: no game on this screen");
    return nullptr;
}

bool shapeNumber(const std::string& word, int& out) {
    if (word.empty() || word.size() > 2 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(word);
    return out >= 1 && out <= 35;
}

}  // namespace

void installScriptCommands(eng::Script& script) {
    // deal A B C: the three waiting pieces get these shapes, as a deal would give them (it counts as
    // a deal, and three equal shapes stand).
    script.addCommand("deal", [](eng::Runtime& rt, const std::vector<std::string>& args) {
        std::array<int, 3> shapes{};
        bool ok = args.size() == 3;
        for (size_t i = 0; ok && i < 3; ++i) ok = shapeNumber(args[i], shapes[i]);
        if (!ok) {
            eng::log("script: deal needs three shape numbers from 1 to 35");
            return;
        }
        if (ClassicManager* cm = controller(rt)) cm->deal(shapes);
    });
    // board L1 ... L8: eight lines of eight digits, the top line first, as a stage file lays out its
    // cells: line k holds y = 7 - k, character i is x = i.
    script.addCommand("board", [](eng::Runtime& rt, const std::vector<std::string>& args) {
        Values values{};
        bool ok = args.size() == size_t(G::cols);
        for (size_t k = 0; ok && k < args.size(); ++k) {
            const std::string& line = args[k];
            ok = line.size() == size_t(G::rows) && line.find_first_not_of("01234567") == std::string::npos;
            for (size_t i = 0; ok && i < line.size(); ++i) values[i][size_t(G::cols) - 1 - k] = line[i] - '0';
        }
        if (!ok) {
            eng::log("script: board needs eight lines of eight digits from 0 to 7");
            return;
        }
        if (ClassicManager* cm = controller(rt)) cm->setBoard(values);
    });
}

}  // namespace layouts
