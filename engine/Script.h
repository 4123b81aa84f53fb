#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/Vec.h"

namespace eng {

class Runtime;

// Timed input and probes for driving the program without a person: "at T press X Y", "at T tap NAME",
// "at T dump", ... Times are game seconds, positions canvas units. A line acts at the start of the
// first frame whose time has reached it; probes report that frame after its work.
class Script {
public:
    using Command = std::function<void(Runtime&, const std::vector<std::string>& args)>;

    // Nothing (and a log line naming the bad line) when the text does not parse.
    static std::unique_ptr<Script> parse(const std::string& text, std::ostream& out);
    static std::unique_ptr<Script> load(const std::string& path, std::ostream& out);

    // Extra verbs that need game knowledge ("deal", "board").
    void addCommand(const std::string& verb, Command command) { commands_[verb] = std::move(command); }

    // What a lead does with the hand in one frame: where the pointer is, whether it is held, and the back
    // key.
    struct Hand {
        Vec2 at;
        bool down = false;
        bool back = false;
    };
    // A lead plays before the script's own lines (a game record played through the game): each frame it
    // moves the hand, until it returns true; the lines' times then count from that frame.
    using Lead = std::function<bool(Runtime&, Hand&)>;
    void lead(Lead lead) { lead_ = std::move(lead); }

    bool finished() const { return !lead_ && next_ >= lines_.size() && !releasePending_; }

    void beforeFrame(Runtime& rt, InputState& in);
    void afterFrame(Runtime& rt);

private:
    struct Line {
        double at;
        std::string verb;
        std::vector<std::string> args;
        int number;
    };
    explicit Script(std::ostream& out) : out_(out) {}
    void report(Runtime& rt, const Line& line);

    std::ostream& out_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    std::map<std::string, Command> commands_;
    std::vector<Line> reports_;
    bool down_ = false;
    bool releasePending_ = false;
    Lead lead_;
    double origin_ = 0;  // game time the lines' times count from
    int touches_ = -1;   // -1: one while the pointer is held
    Vec2 at_;
};

// A JSON number that prints as an integer when it is one (positions read better so).
nlohmann::json jsonNumber(double v);

}  // namespace eng
