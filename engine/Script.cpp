/*
 * Reads a script of timed lines and plays it into the input state, frame by frame. Parsing gives
 * lines sorted by time; before each frame the lines that are due move a virtual pointer, set keys
 * or run commands, and the pointer state is then written out. Probes are only queued there and run
 * after the frame, so they see its result. Pointer position and button persist between frames, and
 * a lead, while there is one, moves them and holds the lines back.
 */
#include "engine/Script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace eng {

// Rounds to three decimals: 2.34567 gives 2.346, and 12.0004 gives the integer 12. NaN and
// infinity fail the first test and never reach llround.
nlohmann::json jsonNumber(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    if (std::abs(r - std::round(r)) < 1e-9 && std::abs(r) < 1e9) return (long long)std::llround(r);
    return r;
}

std::unique_ptr<Script> Script::load(const std::string& path, std::ostream& out) {
    // A folder opens as an empty stream, which would pass for an empty script. A pipe is fine.
    std::error_code ec;
    // With an error code the check does not throw; a path that does not exist gives false and is
    // reported by the open below.
    if (std::filesystem::is_directory(path, ec)) {
        log("script: " + path + " is a folder, not a script");
        return nullptr;
    }
    std::ifstream in(path);
    if (!in) {
        log("script: cannot read " + path);
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), out);
}

// One malformed line rejects the whole script, while wrong arguments are found only when the line
// plays, and then just that line is skipped.
std::unique_ptr<Script> Script::parse(const std::string& text, std::ostream& out) {
    std::unique_ptr<Script> s(new Script(out));
    std::stringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // The rest of the line is dropped from the first # on, even inside a name. Blank lines are
        // skipped but still counted, so logged numbers match the text.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::stringstream words(raw);
        std::string at;
        if (!(words >> at)) continue;
        Line line{0, {}, {}, number};
        std::string time;
        if (at != "at" || !(words >> time) || !(words >> line.verb)) {
            log("script line " + std::to_string(number) + ": expected 'at T COMMAND ...'");
            return nullptr;
        }
        try {
            size_t used = 0;
            line.at = std::stod(time, &used);
            // Trailing characters, as in 1.5s, are refused, and so are inf and nan, which stod
            // accepts. A NaN would also break the ordering that the sort below needs.
            if (used != time.size() || !std::isfinite(line.at)) throw std::invalid_argument(time);
        } catch (const std::exception&) {
            log("script line " + std::to_string(number) + ": bad time " + time);
            return nullptr;
        }
        for (std::string w; words >> w;) line.args.push_back(w);
        s->lines_.push_back(std::move(line));
    }
    // Lines with equal times keep their written order, so a press and a release at the same moment
    // stay in sequence.
    std::stable_sort(s->lines_.begin(), s->lines_.end(), [](auto& a, auto& b) { return a.at < b.at; });
    return s;
}

namespace {
// True only when the whole word is a number. The words nan and inf pass too, so callers with a
// range must test it themselves.
bool number(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

void Script::beforeFrame(Runtime& rt, InputState& in) {
    bool pressed = false, released = false;
    // A tap is released one frame after its press. If a release line has already let the pointer
    // go, no second release is sent.
    if (releasePending_) {
        releasePending_ = false;
        if (down_) released = true;
        down_ = false;
    }
    if (lead_) {
        Hand hand{at_, down_, false};
        bool done = false;
        // A lead that fails ends there: the lines still play.
        if (!rt.guard(nullptr, "script lead", [&] { done = lead_(rt, hand); })) done = true;
        // In the frame a lead ends, its changes to the hand are dropped, and lines at time 0 can
        // play at once.
        if (done) {
            lead_ = nullptr;
            origin_ = rt.time();
        } else {
            // Both edges are found against the old down_, so they must come before it is
            // overwritten.
            pressed = hand.down && !down_;
            released = !hand.down && down_;
            at_ = hand.at;
            down_ = hand.down;
            in.keyBack = in.keyBack || hand.back;
        }
    }
    // Lines that fell due since the last frame play together, and only the last pointer position
    // counts. The small allowance lets a line at 1.5 play when the summed frame times reach just
    // 1.4999995.
    while (!lead_ && next_ < lines_.size() && lines_[next_].at + origin_ <= rt.time() + 1e-6) {
        // The index moves on before the line is looked at, so a bad line is not tried again.
        const Line& line = lines_[next_++];
        const auto& a = line.args;
        auto bad = [&](const std::string& why) {
            log("script line " + std::to_string(line.number) + ": " + why);
        };
        if (line.verb == "press" || line.verb == "move" || line.verb == "release") {
            Vec2 p;
            if (a.size() != 2 || !number(a[0], p.x) || !number(a[1], p.y)) {
                bad(line.verb + " needs X Y");
                continue;
            }
            at_ = p;
            // A press while the pointer is already held only moves it, and a release without a
            // press does the same.
            if (line.verb == "press" && !down_) pressed = true, down_ = true;
            if (line.verb == "release" && down_) released = true, down_ = false;
        } else if (line.verb == "touches") {
            float n;
            if (a.size() != 1 || !number(a[0], n) || !(n >= -1 && n <= 10)) {
                bad("touches needs N from 0 to 10, or -1 for the default");
                continue;
            }
            // The range is checked first because converting NaN or a huge float to int is
            // undefined. The count stays until the next such line.
            touches_ = int(n);
        } else if (line.verb == "tap") {
            std::string name;
            // Names may hold spaces: the words are joined again with single ones.
            for (auto& w : a) name += (name.empty() ? "" : " ") + w;
            Object* o = rt.topmostNamed(name);
            if (!o) {
                bad("tap: no active object named " + name);
                continue;
            }
            // The tap is an ordinary press at this point, so whatever collider is on top there
            // receives it, even if it is not the named object.
            at_ = rt.colliderCenter(*o);
            // With a second tap in the same frame the pointer is already down, so there is one
            // press, at the later object.
            if (!down_) pressed = true;
            down_ = true;
            releasePending_ = true;
        } else if (line.verb == "key") {
            if (a.size() != 1) {
                bad("key needs back, a or 0");
                continue;
            }
            if (a[0] == "back")
                in.keyBack = true;
            else if (a[0] == "a" || a[0] == "A")
                in.keyA = true;
            else if (a[0] == "0")
                in.key0 = true;
            else
                bad("unknown key " + a[0]);
        } else if (line.verb == "resize") {
            float w = 0, h = 0;
            // Written so that NaN fails too.
            if (a.size() != 2 || !number(a[0], w) || !number(a[1], h) ||
                !(w >= 16 && h >= 16 && w <= 8192 && h <= 8192)) {
                bad("resize needs W H, from 16 to 8192 pixels");
                continue;
            }
            rt.platform().requestSize(int(w), int(h));
        } else if (line.verb == "background" || line.verb == "foreground") {
            if (!a.empty()) {
                bad(line.verb + " takes nothing");
                continue;
            }
            (line.verb == "background" ? in.background : in.foreground) = true;
        } else if (line.verb == "screenshot" || line.verb == "dump" || line.verb == "find" ||
                   line.verb == "quit") {
            reports_.push_back(line);
        } else if (auto it = commands_.find(line.verb); it != commands_.end()) {
            // Built-in verbs are matched first, so an added command with the same name as one of
            // them is never reached.
            rt.guard(nullptr, line.verb.c_str(), [&] { it->second(rt, a); });
        } else {
            bad("unknown command " + line.verb);
        }
    }
    // Converted anew each frame, so a held pointer stays on the same canvas point when the window
    // changes size.
    Vec2 screen = rt.canvasToScreen(at_);
    in.pointerX = screen.x;
    in.pointerY = screen.y;
    in.pointerDown = down_;
    in.pointerPressed = pressed;
    in.pointerReleased = released;
    in.touchCount = touches_ >= 0 ? touches_ : (down_ ? 1 : 0);
}

void Script::afterFrame(Runtime& rt) {
    auto reports = std::move(reports_);
    reports_.clear();
    // Runs in script order, so a quit comes after the probes written before it.
    for (auto& line : reports) report(rt, line);
}

namespace {
// A name from a script may be any bytes; bad UTF-8 is shown replaced instead of stopping the run.
std::string printable(const nlohmann::json& j) {
    // An indent of -1 puts the whole value on one line, so each probe gives one line of output.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

void Script::report(Runtime& rt, const Line& line) {
    std::string arg;
    for (auto& w : line.args) arg += (arg.empty() ? "" : " ") + w;
    if (line.verb == "dump") {
        out_ << printable(rt.dump()) << std::endl;
    } else if (line.verb == "find") {
        nlohmann::json j;
        j["find"] = arg;
        Object* o = rt.find(arg);
        j["exists"] = o != nullptr;
        j["active"] = o ? o->activeInHierarchy() : false;
        // This is the position relative to the parent, not the place on the canvas, and it is left
        // out when the object does not exist.
        if (o) j["pos"] = {jsonNumber(o->position.x), jsonNumber(o->position.y), jsonNumber(o->position.z)};
        out_ << printable(j) << std::endl;
    } else if (line.verb == "screenshot") {
        if (arg.empty() || !rt.platform().screenshot(arg))
            log("script line " + std::to_string(line.number) + ": screenshot failed");
    } else if (line.verb == "quit") {
        rt.quit();
    }
}

}  // namespace eng
