/*
 * Turns the program's argument words into an Options and builds the usage text. parseOptions walks
 * the words with one index, looks each option up in kOptions and calls that entry's reader. The
 * reader takes its values through a Values object that shares the index, so the loop carries on
 * after the last word taken. A reader that returns false leaves an error text behind, and parsing
 * ends there.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

#include "game/levelgen/Daily.h"
#include "game/services/ServerGamesClient.h"

namespace app {

namespace {

// The whole string has to be a number: "12x", "" and " 12" all fail, and so does a value too large
// for a long. `out` may be written even on failure ("12x" leaves 12), so it counts only when this
// returns true.
bool parseInt(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The words after an option, taken one at a time: a missing one is an error of its own.
class Values {
public:
    // args[at] is still the option's own word here. It is copied now because next() moves `at` on,
    // and the message about a missing value has to name the option.
    Values(std::span<char*> args, size_t& at, std::string& error)
        : args_(args), at_(at), option_(args[at]), error_(error) {}
    // Takes the following word whatever it looks like: in "--seed --headless" the seed's value is
    // "--headless", which then fails as a number.
    bool next(std::string& out) {
        if (at_ + 1 >= args_.size()) return fail(option_ + " needs a value");
        out = args_[++at_];
        return true;
    }
    // Sets `message` unless a missing value already said what was wrong.
    bool fail(const std::string& message) {
        // The result is always false, so a reader can set the message and give up in one return
        // statement.
        if (error_.empty()) error_ = message;
        return false;
    }

private:
    std::span<char*> args_;
    // The parser's own loop index: moving it here is what keeps a value from being read as the
    // next option.
    size_t& at_;
    std::string option_;  // the option they follow
    std::string& error_;
};

// A date YYYY-MM-DD, as days since 1970-01-01.
bool readDate(std::optional<int>& out, Values& values, const char* name) {
    std::string v;
    std::optional<levels::Date> date;
    // When the word is missing, next() has already set "needs a value" and the fail() below leaves
    // that standing. `out` is written only once the date has parsed; 2000-01-01 is stored as
    // 10957.
    if (!values.next(v) || !(date = levels::parseDate(v)))
        return values.fail(std::string(name) + " wants a date YYYY-MM-DD from 2000 on");
    out = int(levels::dayNumber(*date));
    return true;
}

// The two icon writers' SIZE FILE.
bool readIcon(Options& o, Values& values, const char* name) {
    std::string v;
    long n = 0;
    // The order matters: SIZE is taken and checked before FILE is taken. iconSize is set last, so
    // it keeps its former value when either word is bad or missing.
    if (!values.next(v) || !parseInt(v, n) || n < 16 || n > 1024 || !values.next(o.iconFile))
        return values.fail(std::string(name) + " wants SIZE FILE");
    o.iconSize = int(n);
    return true;
}

// The readers are lambdas without captures, so they convert to plain function pointers and the
// table can be constexpr.
struct Option {
    const char* name;
    const char* arg;   // what follows it, as the usage shows it; empty for a switch
    const char* help;  // each line after the first is shown under the first
    bool (*read)(Options& o, Values& values);
};

// Every option: the parser and the usage both read this table, so the two cannot drift apart.
constexpr Option kOptions[] = {
    {"--headless", "", "no window: offscreen framebuffer, recorded audio, fixed 1/60 s step",
     [](Options& o, Values&) {
         o.headless = true;
         return true;
     }},
    {"--size", "WxH", "window size in pixels (default 540x960)",
     [](Options& o, Values& values) {
         std::string v;
         if (!values.next(v)) return false;
         // Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" fails because
         // "960x2" is not wholly a number.
         auto x = v.find('x');
         long w = 0, h = 0;
         if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
             w < 16 || h < 16 || w > 8192 || h > 8192)
             return values.fail("--size wants WxH, e.g. 540x960");
         o.width = int(w), o.height = int(h);
         return true;
     }},
    {"--seed", "N", "seed the random source",
     [](Options& o, Values& values) {
         std::string v;
         long n = 0;
         if (!values.next(v) || !parseInt(v, n) || n < 0) return values.fail("--seed wants a number");
         o.seed = uint32_t(n);
         return true;
     }},
    {"--data-dir", "DIR", "where saved values and service data live",
     [](Options& o, Values& values) { return values.next(o.dataDir); }},
    {"--screen", "NAME", "the first screen (MORE, MAIN, CLASSIC, LEVEL)",
     [](Options& o, Values& values) { return values.next(o.screen); }},
    {"--installed", "ID,...", "the maker's games the more-games screen finds installed",
     [](Options& o, Values& values) {
         std::string v;
         if (!values.next(v)) return false;
         // Given twice, the option replaces the earlier list instead of adding to it.
         o.installed.clear();
         // Empty entries are skipped: "a,,b" gives a and b. The last entry ends at v.size(), which
         // puts `at` one past the size and ends the loop.
         for (size_t at = 0; at <= v.size();) {
             size_t comma = std::min(v.find(',', at), v.size());
             if (comma > at) o.installed.push_back(v.substr(at, comma - at));
             at = comma + 1;
         }
         return true;
     }},
    {"--platform", "android|desktop", "what the platform checks answer",
     [](Options& o, Values& values) {
         std::string v;
         if (!values.next(v)) return false;
         if (v != "android" && v != "desktop") return values.fail("--platform wants android or desktop");
         o.platform = v == "android" ? 1 : 0;
         return true;
     }},
    {"--script", "FILE", "timed input and probes",
     [](Options& o, Values& values) { return values.next(o.scriptFile); }},
    {"--frames", "N", "stop after N frames",
     [](Options& o, Values& values) {
         std::string v;
         long n = 0;
         // Zero is refused because Options uses 0 for running until quit.
         if (!values.next(v) || !parseInt(v, n) || n < 1)
             return values.fail("--frames wants a positive number");
         o.frames = n;
         return true;
     }},
    {"--atlas-sheet", "FILE", "write every sprite on one labelled sheet and list their sizes",
     [](Options& o, Values& values) { return values.next(o.atlasSheet); }},
    {"--write-icon", "SIZE FILE", "write the application icon as a PNG",
     [](Options& o, Values& values) {
         // Both icon options fill the same size and file, so this flag alone tells them apart, and
         // the later one on the command line wins.
         o.iconFull = false;
         return readIcon(o, values, "--write-icon");
     }},
    {"--write-full-icon", "SIZE FILE",
     "the same on a background to its edges, the picture inside\n"
     "the middle 80% circle (the web's maskable icon, a phone's touch icon)",
     [](Options& o, Values& values) {
         o.iconFull = true;
         return readIcon(o, values, "--write-full-icon");
     }},
    {"--shots", "DIR", "write screenshots of the screens' states",
     [](Options& o, Values& values) { return values.next(o.shotsDir); }},
    {"--test", "", "test mode: stages come from the level server, keys A and 0 act",
     [](Options& o, Values&) {
         o.test = true;
         return true;
     }},
    {"--level-url", "URL", "the level server's base URL (http or https)",
     [](Options& o, Values& values) {
         std::string v;
         if (!values.next(v)) return false;
         // rfind with position 0 can match only at the start, so this is a prefix test; it is
         // case-sensitive.
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
             return values.fail("--level-url wants an http or https URL");
         o.levelUrl = v;
         return true;
     }},
    {"--level", "N", "the stage to play when LEVEL opens (0 plays stage 185)",
     [](Options& o, Values& values) {
         std::string v;
         long n = 0;
         if (!values.next(v) || !parseInt(v, n) || n < 0 || n > 99999)
             return values.fail("--level wants a stage number");
         o.level = int(n);
         return true;
     }},
    {"--games-server", "URL", "sign in to the games server at URL (https, or http on this machine)",
     [](Options& o, Values& values) {
         std::string v;
         if (!values.next(v)) return false;
         if (!ServerGamesClient::acceptableURL(v))
             return values.fail("--games-server wants an https URL, or http on this machine");
         o.gamesServer = v;
         return true;
     }},
    {"--daily", "YYYY-MM-DD", "open that date's daily stage",
     [](Options& o, Values& values) { return readDate(o.daily, values, "--daily"); }},
    {"--today", "YYYY-MM-DD", "the day the daily calendar takes for today (default: the clock's, UTC)",
     [](Options& o, Values& values) { return readDate(o.today, values, "--today"); }},
    {"--record", "FILE", "write the record of each game begun, as it goes",
     [](Options& o, Values& values) { return values.next(o.recordFile); }},
    {"--replay", "FILE", "play a game record through the game, then the script",
     [](Options& o, Values& values) { return values.next(o.replayFile); }},
};

}  // namespace

std::string usage() {
    // The help starts in this column, or two spaces after an option too long for it.
    constexpr size_t kHelpColumn = 24;
    std::string text = "usage: octogrid [options]\n";
    for (const Option& option : kOptions) {
        std::string line = std::string("  ") + option.name;
        if (*option.arg) line += std::string(" ") + option.arg;
        // Pads to the help column but always leaves two spaces: "  --seed N" grows from 10
        // characters to 24, while "  --platform android|desktop" has 28 and grows to 30.
        line.resize(std::max(kHelpColumn, line.size() + 2), ' ');
        // Each pass prints one line of help. After the first, the option's text gives way to
        // blanks up to the help column; the pass that finds no further newline is the last.
        for (std::string_view help = option.help;;) {
            const size_t end = std::min(help.find('\n'), help.size());
            text += line;
            text += help.substr(0, end);
            text += '\n';
            if (end == help.size()) break;
            help.remove_prefix(end + 1);
            line.assign(kHelpColumn, ' ');
        }
    }
    return text;
}

// `error` should come in empty, since Values::fail keeps a text that is already there. Options
// read before a bad one stay stored in `o`.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    // A negative argc becomes an empty span instead of wrapping to a huge size.
    const std::span<char*> args(argv, size_t(std::max(argc, 0)));
    // Starts at 1 to pass over the program's name. The index also moves inside the readers, so
    // each turn begins at an option, not at a value.
    for (size_t at = 1; at < args.size(); ++at) {
        const std::string_view name = args[at];
        // Names must match in full, so "--size=540x960" is an unknown option; the value has to be
        // a word of its own.
        const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                          [&](const Option& op) { return name == op.name; });
        if (option == std::end(kOptions)) {
            error = "unknown option " + std::string(name);
            return false;
        }
        Values values(args, at, error);
        if (!option->read(o, values)) return false;
    }
    return true;
}

}  // namespace app
