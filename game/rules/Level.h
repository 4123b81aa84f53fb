#pragma once
// A stage's level file as plain data: reading it, and the rules that turn its lines into allowed
// shapes, missions and a start board. A file is read once into a typed `Level`, which the loader, the
// stage controller, the mission panels, the automatic player, the level tools and the record verifier
// take as it is.
//
// The file, line by line (a line ends at LF, CR or CR LF; reading stops at the first line shorter than
// three characters):
//   1      {"remove":"21,22,"}                                         shapes never dealt
//   2      {"mission1":"1_300","mission2":"13_12","mission3":"2_6","mission4":"0_0"}
//   3..10  cell codes of x = 0..7, each followed by a comma, top board row (y = 7) first
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/Board.h"

namespace level {

// Start-board cell codes, codes[x][y]: up to 9 an empty cell; from 10 a cell of colour code / 10
// locked by code % 10 chains.
using Codes = Values;

constexpr int colourOf(int code) {
    return code >= 10 ? code / 10 : 0;
}
constexpr int chainsOf(int code) {
    return code >= 10 ? code % 10 : 0;
}

// What one level file holds.
struct File {
    Codes cubes{};
    nlohmann::json removeBlock;  // the parsed first line; null until read
    nlohmann::json mission;      // the parsed second line; null until read
};

// The lines that count: split at LF, CR or CR LF, up to (not including) the first line shorter than
// three characters.
std::vector<std::string_view> readLines(std::string_view text);

// Parses a level text into `into`, line by line. Returns the fault that abandoned the reading
// ("line 4: ..."), or nothing when the whole text was read. What was read before a fault stays.
std::optional<std::string> parse(std::string_view text, File& into);

// A decimal integer, as a level file writes one: optional blanks around an optional sign and digits.
std::optional<int> decimal(std::string_view text);

// A JSON value read as text: a string as it stands, anything else as its JSON text.
std::string text(const nlohmann::json& value);

// The shapes a stage deals: 1..35 with the numbers of "remove" taken out (every field but the one after
// the last comma). Fails on a missing key or a field that is not a decimal integer.
std::optional<std::string> allowedShapes(const nlohmann::json& removeBlock, std::vector<int>& shapes);
// A deal is drawn again while its three pieces are equal, so a stage needs two different shapes.
bool dealable(const std::vector<int>& shapes);

// One mission slot: what is counted (mission number) and how many.
struct Mission {
    int num = 0;
    int count = 0;
    // An empty slot is hidden; its count still has to reach 0 for the stage to be won.
    bool empty() const { return num < 1 || count < 1; }
};
using Missions = std::array<Mission, 4>;

// The four slots from "mission1".."mission4", each "number_count". Fails on a missing key, a value
// without "_", or a part that is not a decimal integer; slots before the fault are filled.
std::optional<std::string> readMissions(const nlohmann::json& mission, Missions& slots);
int totalMission(const Missions& slots);

// A level as every user takes it: the start board, the shapes the deal may use (ascending) and the four
// mission slots.
struct Level {
    Codes cubes{};
    std::vector<int> shapes;
    Missions missions{};
    bool operator==(const Level&) const = default;
};

// The level of a file read whole, or the fault that keeps its stage from being set up: a missing key
// or a malformed value, or fewer than two different shapes to deal.
std::optional<std::string> typed(const File& file, Level& into);
// A level text read and typed; the fault of either step.
std::optional<std::string> read(std::string_view text, Level& into);

}  // namespace level
