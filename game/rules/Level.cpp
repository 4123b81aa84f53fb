/*
 * Turns the text of a stage file into a checked level in two passes. The first cuts the text into
 * lines and reads them by position, two of JSON and then rows of cell codes. The second takes the
 * JSON apart into allowed shapes and mission slots. Faults travel as optional strings, an empty
 * optional meaning success, and the first one ends the work. Lines and fields are views into the
 * caller's text, which has to outlive them.
 */
#include "game/rules/Level.h"

#include <algorithm>
#include <charconv>

namespace level {

namespace {

constexpr int kShapes = 35;  // the catalogue's shape numbers are 1..35
constexpr int kColours = 7;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Fields between commas; the caller skips the one after the last comma.
std::vector<std::string_view> split(std::string_view line, char at) {
    // A separator at the end leaves an empty last field, and a line without one gives a single
    // field: "21,22," becomes 21, 22 and an empty one.
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (;;) {
        const size_t to = line.find(at, from);
        if (to == std::string_view::npos) {
            fields.push_back(line.substr(from));
            return fields;
        }
        fields.push_back(line.substr(from, to - from));
        from = to + 1;
    }
}

std::string quote(std::string_view field) {
    constexpr size_t kShown = 24;
    std::string shown(field.substr(0, kShown));
    if (field.size() > kShown) shown += "...";
    return "\"" + shown + "\"";
}

std::optional<std::string> parseJson(std::string_view line, int number, nlohmann::json& into) {
    nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    if (value.is_discarded()) return "line " + std::to_string(number) + ": not valid JSON";
    into = std::move(value);
    return std::nullopt;
}

std::optional<std::string> parseBoardLine(std::string_view line, int i, Codes& cubes) {
    const int number = i + 1;
    // `i` counts from 0 over the whole file, so the first board line (i = 2) is y = 7 and the last
    // (i = 9) is y = 0; an eleventh line gives -1 and is refused before it can index the board.
    const int y = 9 - i;
    if (y < 0) return "line " + std::to_string(number) + ": more than 8 board lines";
    const std::vector<std::string_view> fields = split(line, ',');
    for (size_t j = 0; j + 1 < fields.size(); ++j) {
        if (j >= size_t(G::rows)) return "line " + std::to_string(number) + ": more than 8 cell codes";
        const std::optional<int> code = decimal(fields[j]);
        if (!code)
            return "line " + std::to_string(number) + ": cell code " + quote(fields[j]) +
                   " is not a decimal integer";
        // A filled cell shows one of the seven colours; past them it would draw nothing and block.
        if (colourOf(*code) > kColours)
            return "line " + std::to_string(number) + ": cell code " + quote(fields[j]) +
                   " has no colour (1 to " + std::to_string(kColours) + ")";
        // Code 79 gets here as colour 7 with nine chains, while 80 would be colour 8. Cells a
        // short line does not reach stay 0, which is empty.
        cubes[j][size_t(y)] = *code;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string_view> readLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
        if (line.size() < 3) break;
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        at = end + 1;
        // Takes CR LF as one line end; otherwise the LF would make an empty line, and reading
        // would stop there.
        if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

std::optional<std::string> parse(std::string_view text, File& into) {
    // A new file replaces every part of the last one, also the lines it does not have.
    into = File{};
    int i = 0;
    for (std::string_view line : readLines(text)) {
        std::optional<std::string> fault;
        // A text with too few lines is no fault here: the JSON parts stay null, and the missing
        // keys are reported when the file is typed.
        if (i == 0) {
            fault = parseJson(line, 1, into.removeBlock);
        } else if (i == 1) {
            fault = parseJson(line, 2, into.mission);
        } else {
            fault = parseBoardLine(line, i, into.cubes);
        }
        if (fault) return fault;
        ++i;
    }
    return std::nullopt;
}

std::optional<int> decimal(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    // from_chars reads a minus sign but not a plus, so one plus is taken off first and a second
    // one refused.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Both tests are needed: the error catches a value too large for int, the end pointer catches
    // leftovers as in "12x".
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

namespace {
std::optional<std::string> member(const nlohmann::json& tree, const char* key, const char* line,
                                  std::string& value) {
    if (!tree.is_object() || !tree.contains(key)) return std::string(line) + " has no \"" + key + "\"";
    value = text(tree.at(key));
    return std::nullopt;
}
}  // namespace

std::optional<std::string> allowedShapes(const nlohmann::json& removeBlock, std::vector<int>& shapes) {
    shapes.clear();
    for (int n = 1; n <= kShapes; ++n) shapes.push_back(n);
    std::string remove;
    if (auto fault = member(removeBlock, "remove", "the first line", remove)) return fault;
    const std::vector<std::string_view> fields = split(remove, ',');
    for (size_t f = 0; f + 1 < fields.size(); ++f) {
        const std::optional<int> n = decimal(fields[f]);
        if (!n) return "\"remove\" holds " + quote(fields[f]) + ", not a shape number";
        // A number listed twice or outside 1 to 35 is not found and changes nothing; erasing keeps
        // the rest ascending.
        if (auto it = std::find(shapes.begin(), shapes.end(), *n); it != shapes.end()) shapes.erase(it);
    }
    return std::nullopt;
}

bool dealable(const std::vector<int>& shapes) {
    // Looks for two neighbours that differ, so an empty list, a single shape or repeats of one
    // shape all give false.
    return std::adjacent_find(shapes.begin(), shapes.end(), std::not_equal_to<>()) != shapes.end();
}

std::optional<std::string> readMissions(const nlohmann::json& mission, Missions& slots) {
    slots = {};
    for (size_t k = 0; k < slots.size(); ++k) {
        const std::string key = "mission" + std::to_string(k + 1);
        std::string value;
        if (auto fault = member(mission, key.c_str(), "the second line", value)) return fault;
        const std::vector<std::string_view> parts = split(value, '_');
        if (parts.size() < 2) return "\"" + key + "\" is " + quote(value) + ", not number_count";
        // Parts past the second are ignored: "13_12" gives mission 13 with 12 to do, and "13_12_5"
        // gives the same.
        const std::optional<int> num = decimal(parts[0]);
        const std::optional<int> count = decimal(parts[1]);
        if (!num || !count) return "\"" + key + "\" is " + quote(value) + ", not number_count";
        slots[k] = {*num, *count};
    }
    return std::nullopt;
}

int totalMission(const Missions& slots) {
    return int(std::count_if(slots.begin(), slots.end(), [](const Mission& m) { return !m.empty(); }));
}

std::optional<std::string> typed(const File& file, Level& into) {
    into = Level{};
    // Copied before the checks, so the start board is there even when the shapes or missions are
    // faulty.
    into.cubes = file.cubes;
    if (auto fault = allowedShapes(file.removeBlock, into.shapes)) return fault;
    // A deal is drawn again while its three pieces are equal: with one shape that never ends.
    if (!dealable(into.shapes)) return "\"remove\" leaves fewer than two different shapes";
    return readMissions(file.mission, into.missions);
}

std::optional<std::string> read(std::string_view text, Level& into) {
    File file;
    if (auto fault = parse(text, file)) {
        // Keeps the board cells read before the fault and leaves the shapes and missions empty.
        into = Level{};
        into.cubes = file.cubes;
        return fault;
    }
    return typed(file, into);
}

}  // namespace level
