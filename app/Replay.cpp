#include "app/Replay.h"

#include <memory>

#include "app/Gestures.h"
#include "engine/Clock.h"
#include "engine/Controls.h"
#include "engine/Faces.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Tween.h"
#include "game/board/BLOCK.h"
#include "game/classic/GameRecords.h"
#include "game/ground/Names.h"
#include "game/services/AdMobManager.h"
#include "game/stage/LevelManager.h"

namespace app {

namespace {

// The hand's pace: a press, the move over the cell, the release, as a quick player's.
constexpr double kStep = 0.05;
// The screen and its first game have this long to come up.
constexpr double kOpening = 10;

class Replay {
public:
    explicit Replay(rules::Record record) : record_(std::move(record)) {}

    bool operator()(eng::Runtime& rt, eng::Script::Hand& hand) {
        const eng::Scene& scene = eng::sceneOf(rt);
        const eng::Clock& clock = eng::clockOf(rt);
        const bool stage = rules::playsStage(record_.mode);
        ClassicManager* cm = stage ? scene.find<LevelManager>(names::levelManager)
                                   : scene.find<ClassicManager>(names::classicManager);
        if (!cm || !GameRecords::current()) {
            if (clock.time() < kOpening) return false;
            return stop(cm ? "the game on screen is not one the record began"
                           : "the mode's screen did not open");
        }
        if (stage) {
            // The mission preview closes at the back key; the hand waits until it has gone.
            const LevelManager& lm = *static_cast<LevelManager*>(cm);
            hand.back = lm.isShowPreview;
            if (lm.missionPreveiwPanel && lm.missionPreveiwPanel->activeSelf()) return false;
        }
        if (next_ >= record_.steps.size()) {
            if (!cm->settled()) return false;
            GameRecords::unfollow();
            eng::log("replay: " + std::to_string(next_) + " steps played");
            return true;
        }
        const rules::Step& step = record_.steps[next_];
        const std::string at = "step " + std::to_string(next_ + 1);
        if (step.kind == rules::Step::resume) {
            // Each continue recorded was paid for by a video: the replay has one ready for the offer.
            if (AdMobManager* ads = AdMobManager::Instance()) ads->isRewardLoaded = true;
            if (!cm->settled()) return false;
            if (cm->state == 3) return stop(at + ": no continue is offered");
            // Taken once the offer is on screen, as a player's tap would.
            if (!cm->isContinueOpen || !cm->gameOverPanel || !cm->gameOverPanel->activeSelf()) return false;
            cm->continueGame();  // what the rewarded video's reward does
            ++next_;
            return false;
        }
        BLOCK* piece = step.slot >= 0 && step.slot < 3 ? cm->pieces()[size_t(step.slot)] : nullptr;
        switch (phase_) {
            case Phase::ready: {
                if (!piece) return stop(at + ": no piece in slot " + std::to_string(step.slot));
                const bool still = !eng::schedulerOf(rt).tweens().has(piece->object());
                // The drop comes where the record has it among the steps of the placements on their
                // way, which wait for it meanwhile.
                const bool due = GameRecords::dropDue(cm->settled());
                if (!due || !cm->touchEnable || cm->selected || cm->isPause || !still) {
                    if (cm->gameEnd && cm->settled()) return stop(at + ": the game is over");
                    return false;
                }
                recorded_ = GameRecords::current()->steps.size();
                hand.at = pressFor(eng::controlsOf(rt), *piece);
                hand.down = true;
                phase_ = Phase::moving;
                since_ = clock.time();
                return false;
            }
            case Phase::moving:
                hand.down = true;
                if (clock.time() < since_ + kStep) return false;
                hand.at = pointerFor(eng::controlsOf(rt), *piece, step.x, step.y);
                phase_ = Phase::releasing;
                since_ = clock.time();
                return false;
            case Phase::releasing:
                if (clock.time() < since_ + kStep) {
                    hand.down = true;
                    return false;
                }
                hand.down = false;
                phase_ = Phase::checking;
                return false;
            case Phase::checking:
                // The drop is recorded as the game takes it.
                if (GameRecords::current()->steps.size() != recorded_ + 1)
                    return stop(at + ": slot " + std::to_string(step.slot) + " at " + std::to_string(step.x) +
                                "," + std::to_string(step.y) + " was not placed");
                phase_ = Phase::ready;
                ++next_;
                return false;
        }
        return false;
    }

private:
    enum class Phase { ready, moving, releasing, checking };

    bool stop(const std::string& why) {
        GameRecords::unfollow();
        eng::log("replay stopped: " + why);
        return true;
    }

    rules::Record record_;
    size_t next_ = 0;
    Phase phase_ = Phase::ready;
    double since_ = 0;
    size_t recorded_ = 0;
};

}  // namespace

eng::Script::Lead replayLead(rules::Record record) {
    GameRecords::follow(record);
    auto replay = std::make_shared<Replay>(std::move(record));
    return [replay](eng::Runtime& rt, eng::Script::Hand& hand) { return (*replay)(rt, hand); };
}

}  // namespace app
