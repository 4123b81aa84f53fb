#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "engine/Task.h"
#include "game/ground/Singleton.h"
#include "game/rules/Level.h"

// The level loader: reads one stage's level file, keeps its start board (`cubes`), its removed shapes
// (`removeBlock`) and its missions (`mission`) until the next load, and then has the object named
// "LevelManager" set up the stage (`gameInit`). Files come from the text resources "map/N"; in test
// mode they are downloaded from the level server instead. One instance lives for the whole run.
class Levels : public Singleton<Levels>, public level::File {
public:
    static constexpr const char* kTypeName = "Levels";

    // The level server's base URL, a setting of the build (the start-up option --level-url replaces
    // it). A stage's file is this followed by its number and ".txt".
    static const char* const kServerURL;
    static inline std::string serverURL;

    // The resource read by the last resource load; nothing if it was missing.
    std::optional<std::string> data;
    std::string dataURL;
    // The last load read its whole file (a stage can be set up from what is held).
    bool complete = false;
    // The digest of the text the last load read: a saved stage game belongs to this very file.
    std::string digest;
    // The last load's level, typed once: what the stage controller, the mission bar and the preview
    // take. Set up only without `unplayable`, the fault that keeps the stage from being set up.
    level::Level typedLevel;
    std::optional<std::string> unplayable = "its level file was not read";

    // Limits of a download: the game waits this long, and takes a file up to this size.
    double timeLimit = 10;
    size_t sizeLimit = 64 * 1024;

    void start() override;

    // Loads the level of stage `stage`; from the resources this has finished (gameInit included) when
    // it returns, a download finishes later.
    void Load(int stage);
    void LoadLocal(int stage);
    // The resource stage + 1000 (a spare set of files); nothing in the game uses it.
    void Load2(int stage);
    // Makes the daily stage of `day` (days since 1970-01-01) from its date and sets it up as a loaded
    // level file; the same date gives the same text everywhere. The days made are kept for the run.
    void LoadDaily(int day);
    eng::Task GetData(std::string filename);

    // Parses a level text and, when all of it was read, has the stage set up. `stage` names the level
    // in the log line of a fault.
    void parse(const std::string& text, int stage);

private:
    // What the last load held is gone before the next one reads anything.
    void forget();
    // Raised by every load: a download that finishes after a newer load was asked for is dropped.
    int serial_ = 0;
    int stage_ = 0;
    std::map<int, std::string> dailyTexts_;
};
