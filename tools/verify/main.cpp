// Verifies a game record with the rules library: plays it from its seed (a daily record on its day's stage,
// made again from its date) and prints the final score
// and state, or the reason it is refused (other rules, a foreign level file, the first step that is not
// legal, a score that the rules do not give). Exit status 0 for a valid record, 1 for a refused one, 2
// for a usage or file fault.
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/levelgen/Daily.h"
#include "game/rules/Record.h"

namespace {

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string recordPath, maps = OCTO_MAPS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--maps" && i + 1 < argc) {
            maps = argv[++i];
        } else if (recordPath.empty() && a.rfind("--", 0) != 0) {
            recordPath = a;
        } else {
            recordPath.clear();
            break;
        }
    }
    if (recordPath.empty()) {
        std::cerr << "usage: octo_verify RECORD [--maps DIR]   (DIR holds the stages' N.txt)\n";
        return 2;
    }
    const std::optional<std::string> text = readText(recordPath);
    if (!text) {
        std::cerr << "cannot read " << recordPath << "\n";
        return 2;
    }
    std::string why;
    const std::optional<rules::Record> record = rules::Record::parse(*text, why);
    if (!record) {
        std::cout << "refused: not a game record (" << why << ")\n";
        return 1;
    }
    std::optional<std::string> levelText;
    if (record->mode == "stage") levelText = readText(maps + "/" + std::to_string(record->level) + ".txt");
    if (record->mode == "daily")
        if (const auto date = levels::parseDate(levels::dateText(
                {record->level / 10000, record->level / 100 % 100, record->level % 100})))
            levelText = levels::dailyLevelText(*date);
    const auto from = std::chrono::steady_clock::now();
    const rules::Verdict v = rules::verify(*record, levelText);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from).count();
    if (!v.valid) {
        std::cout << "refused: " << v.why << "\n";
        return 1;
    }
    std::cout << "valid: " << record->mode
              << (rules::playsStage(record->mode) ? " " + std::to_string(record->level) : "") << ", score "
              << v.game.score << ", " << v.state << ", " << v.steps << " steps, " << v.game.continueTime
              << " continues";
    if (rules::playsStage(record->mode)) {
        std::cout << ", missions";
        for (int m : v.game.missions) std::cout << " " << m;
    }
    std::cout << " (verified in " << int(us) << " us)\n";
    return 0;
}
