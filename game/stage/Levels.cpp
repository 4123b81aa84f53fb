/*
 * Brings in a stage's level text from the resources, the level server or the daily generator, and
 * sends it through parse. Each public load raises serial_ and calls forget before reading, so that
 * nothing of the previous level shows through and an older download can tell it has been
 * overtaken. parse fills the inherited file data and typedLevel, then calls "gameInit" on the
 * LevelManager object. A load that fails earlier leaves `unplayable` set and makes no such call.
 */
#include "game/stage/Levels.h"

#include <cctype>
#include <memory>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/classic/SavedGame.h"
#include "game/ground/Vars.h"
#include "game/levelgen/Daily.h"

const char* const Levels::kServerURL = OCTO_LEVEL_URL;

namespace {

// Only the web's own schemes: a level file is data, fetched from a server, never from a path.
bool webURL(const std::string& url) {
    auto starts = [&](const char* scheme) {
        const std::string s(scheme);
        if (url.size() <= s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

std::string stageName(int stage) {
    return "stage " + std::to_string(stage);
}

}  // namespace

void Levels::start() {
    // Registers once, even if start runs again on an object that already survives screen changes.
    if (!runtime().isSurvivor(object())) runtime().keepAcrossScreens(object());
}

void Levels::Load(int stage) {
    ++serial_;
    stage_ = stage;
    forget();
    if (Vars::isTest) {
        dataURL = serverURL.empty() ? kServerURL : serverURL;
        startCoroutine(GetData(dataURL + std::to_string(stage) + ".txt"));
        return;
    }
    LoadLocal(stage);
}

void Levels::Load2(int stage) {
    ++serial_;
    forget();
    LoadLocal(stage + 1000);
}

void Levels::LoadDaily(int day) {
    ++serial_;
    forget();
    const levels::Date date = levels::dateOf(day);
    stage_ = date.year * 10000 + date.month * 100 + date.day;
    eng::log("daily : " + levels::dateText(date));
    auto it = dailyTexts_.find(day);
    if (it == dailyTexts_.end()) it = dailyTexts_.emplace(day, levels::dailyLevelText(date)).first;
    data = it->second;
    parse(*data, stage_);
}

void Levels::forget() {
    complete = false;
    digest.clear();
    cubes = {};
    typedLevel = {};
    // Stands as the reason until parse reaches level::typed, so a missing resource, a failed
    // download or a broken file all leave the stage marked as not playable.
    unplayable = "its level file was not read";
}

void Levels::LoadLocal(int stage) {
    eng::log("stage : " + std::to_string(stage));
    const std::string name = "map/" + std::to_string(stage);
    data = runtime().resources().text(name);
    if (!data) {
        eng::log(stageName(stage) + ": no level file " + name);
        return;
    }
    parse(*data, stage);
}

eng::Task Levels::GetData(std::string filename) {
    // Copied at the start because both members change as soon as another load is asked for during
    // the waits below.
    const int serial = serial_;
    const int stage = stage_;
    if (!webURL(filename)) {
        eng::log(stageName(stage) + ": the level server's URL must be http or https: " + filename);
        co_return;
    }
    struct Reply {
        bool done = false;
        std::string error, body;
    };
    // The reply outlives this sequence if the game ends first.
    auto reply = std::make_shared<Reply>();
    eng::Runtime& rt = runtime();
    const int request = rt.http().get(
        filename,
        [reply](const std::string& error, const std::string& body) {
            reply->done = true;
            reply->error = error;
            reply->body = body;
        },
        timeLimit, sizeLimit);
    // The time limit runs on the game clock, as the sequence's waits do.
    const double until = rt.time() + timeLimit;
    while (!reply->done) {
        if (serial != serial_) {
            rt.http().cancel(request);
            eng::log(stageName(stage) + ": download dropped for a newer load");
            co_return;
        }
        if (rt.time() >= until) {
            rt.http().cancel(request);
            eng::log(stageName(stage) + ": no answer from " + filename + " within " +
                     std::to_string(int(timeLimit)) + " s");
            co_return;
        }
        co_await eng::wait(0);
    }
    // Checked again because the loop ends as soon as the reply is done, even if a newer load came
    // during that same wait.
    if (serial != serial_) {
        eng::log(stageName(stage) + ": download dropped for a newer load");
        co_return;
    }
    if (!reply->error.empty()) {
        eng::log(stageName(stage) + ": download of " + filename + " failed: " + reply->error);
        co_return;
    }
    parse(reply->body, stage);
}

void Levels::parse(const std::string& text, int stage) {
    digest = digestOf(text);
    // On a fault `complete` stays false and "gameInit" is not sent, so the controller does not
    // begin on half a level.
    if (std::optional<std::string> fault = level::parse(text, *this)) {
        // What was read stays; the stage is not set up.
        eng::log(stageName(stage) + ": level file abandoned at " + *fault);
        return;
    }
    complete = true;
    // "gameInit" is sent even when this gives a fault, so the controller has to look at
    // `unplayable` before setting up the board.
    unplayable = level::typed(*this, typedLevel);
    if (eng::Object* manager = runtime().find("LevelManager")) manager->call("gameInit");
}
