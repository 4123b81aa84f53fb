/*
 * Runs the games service on one survivor object that carries its state from screen to screen.
 * Calls have to come in order: initialize() opens the store and builds the pop-up, activate()
 * needs that done, and authenticate() needs activation. Reports and screens then pass through
 * ready(), which drops them with a log line until the player is signed in. Accepted reports go to
 * the store, and pop-ups wait in a queue that a single coroutine shows one at a time.
 */
#include "game/services/DesktopGamesClient.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"
#include "game/services/GamesCatalogue.h"
#include "game/services/ServiceUi.h"

eng::Ref<GamesClient> gamesServiceClient(eng::Runtime& rt) {
    DesktopGamesClient* client = rt.find<DesktopGamesClient>(DesktopGamesClient::kObjectName);
    if (!client) {
        eng::Object& o = rt.createRoot(DesktopGamesClient::kObjectName);
        rt.keepAcrossScreens(o);
        client = &o.add<DesktopGamesClient>();
    }
    return eng::Ref<GamesClient>(client->object().handle(), client);
}

const eng::MethodTable* DesktopGamesClient::methods() const {
    // The invoke in authenticate() and the buttons of the service screens reach these methods by
    // their text names, so a renamed method needs its entry and those strings changed together.
    static const eng::MethodTable table{eng::method("finishSignIn", &DesktopGamesClient::finishSignIn),
                                        eng::method("signOut", &DesktopGamesClient::signOut),
                                        eng::method("closeScreen", &DesktopGamesClient::closeScreen)};
    return &table;
}

void DesktopGamesClient::initialize(const GamesClientConfig&) {
    // A second call changes nothing, so the store is not replaced and no second pop-up is built.
    if (initialized_) return;
    initialized_ = true;
    // The service's records sit beside the saved values, in the data folder.
    const std::string& prefs = runtime().prefs().path();
    std::string file;
    if (!prefs.empty()) file = (std::filesystem::path(prefs).parent_path() / kFileName).string();
    store_ = GamesStore(file);
    buildPopup();
}

void DesktopGamesClient::activate() {
    if (!initialized_) {
        eng::log("games service: activate before initialize");
        return;
    }
    active_ = true;
}

bool DesktopGamesClient::ready(const char* what) const {
    if (!active_) {
        eng::log(std::string("games service: not active, ") + what + " ignored");
        return false;
    }
    if (!authenticated_) {
        eng::log(std::string("games service: not signed in, ") + what + " ignored");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- sign-in

void DesktopGamesClient::authenticate(std::function<void(bool)> done) {
    if (!active_) {
        eng::log("games service: not active, sign-in refused");
        if (done) done(false);
        return;
    }
    // Callers that are already signed in, or not active, are answered at once, before this method
    // returns; the others wait for finishSignIn().
    if (authenticated_) {
        if (done) done(true);
        return;
    }
    if (done) waiting_.push_back(std::move(done));
    if (signingIn_) return;  // one sign-in answers everyone who asked meanwhile
    signingIn_ = true;
    invoke("finishSignIn", signInDelay);
}

void DesktopGamesClient::finishSignIn() {
    // Lowered before the callbacks run, so one that asks again after a refusal starts a new
    // sign-in instead of joining the finished one.
    signingIn_ = false;
    bool success = active_ && !refuseSignIn;
    authenticated_ = success;
    if (!success) eng::log("games service: sign-in refused");
    // The list is moved out first because a callback may call authenticate() and add to waiting_
    // during the loop. The clear() leaves the moved-from vector in a known empty state.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done(success);
    // After the answers, so the greeting appears where the game has just asked pop-ups to go.
    if (success) popup("ic_trophy", "Games service", "Signed in");
}

void DesktopGamesClient::signOut() {
    authenticated_ = false;
    // The service screens are open only to a signed-in player, so signing out takes down the one
    // that is up.
    closeScreen();
}

// ---------------------------------------------------------------- reports

void DesktopGamesClient::reportScore(int64_t score, const std::string& leaderboardId) {
    if (!ready("score")) return;
    // Ids missing from the catalogue stop here, so submitted_ and the store receive only known
    // boards.
    if (!GamesCatalogue::leaderboard(leaderboardId)) {
        eng::log("games service: no leaderboard " + leaderboardId);
        return;
    }
    // Each accepted score is listed, including one that does not beat the stored best.
    submitted_.push_back({leaderboardId, score});
    store_.submitScore(leaderboardId, score);
}

void DesktopGamesClient::reportProgress(const std::string& achievementId, double percent) {
    if (!ready("achievement")) return;
    const GamesCatalogue::Achievement* a = GamesCatalogue::achievement(achievementId);
    if (!a) {
        eng::log("games service: no achievement " + achievementId);
        return;
    }
    reported_.push_back(achievementId);
    // The store's answer decides on the pop-up, while reported_ grows with each accepted report.
    if (store_.reportProgress(achievementId, percent)) popup("ic_medal", "Achievement unlocked", a->title);
}

// ---------------------------------------------------------------- pop-ups

namespace {
constexpr int kDepth = serviceui::kPopupDepth;
constexpr float kPopupWidth = 600;
}  // namespace

void DesktopGamesClient::buildPopup() {
    using namespace serviceui;
    using namespace ui;
    // Built once and hidden, with empty texts and icon; runPopups() fills the same widgets again
    // for each message through the references kept here.
    eng::Object& root = object().addChild("servicePopup");
    popup_ = root.ref();
    root.setActive(false);
    const float width = kPopupWidth;
    const float fit = fitScale(runtime(), width);
    root.scale = {fit, fit, 1};
    card(root, "card", {0, 0, 0}, {width, 128}, kDepth);
    sprite(root, "badge", "btn_disc", {-width / 2 + 70, 2, 0}, kDepth + 1, {84, 84});
    popupIcon_ =
        eng::refOf(sprite(root, "icon", "", {-width / 2 + 70, 2, 0}, kDepth + 2, {56, 56}, colour::gold));
    eng::Label& title = label(root, "popupTitle", "", {-width / 2 + 130, 22, 0}, 24, eng::Font::SemiBold,
                              colour::muted, kDepth + 1);
    // With the pivot at the left edge, x marks where the text starts, so titles of different
    // lengths line up beside the icon.
    title.pivot = {0, 0.5f};
    popupTitle_ = eng::refOf(title);
    eng::Label& detail = label(root, "popupDetail", "", {-width / 2 + 130, -16, 0}, 34, eng::Font::Bold,
                               eng::Color::white(), kDepth + 1);
    detail.pivot = {0, 0.5f};
    popupDetail_ = eng::refOf(detail);
}

void DesktopGamesClient::popup(const std::string& icon, const std::string& title, const std::string& detail) {
    popups_.push_back({icon, title, detail});
    // A running coroutine will reach the new entry by itself; starting another would have two of
    // them moving the same object.
    if (popupRunning_) return;
    popupRunning_ = true;
    startCoroutine(runPopups());
}

eng::Task DesktopGamesClient::runPopups() {
    while (!popups_.empty()) {
        // Copied out before the pop, since the reference from front() would be left dangling.
        Popup next = popups_.front();
        popups_.pop_front();
        eng::Object* o = popup_.get();
        if (!o) break;
        if (eng::Sprite* i = popupIcon_.get()) i->spriteName = next.icon;
        if (eng::Label* t = popupTitle_.get()) t->text = next.title;
        if (eng::Label* d = popupDetail_.get()) d->text = next.detail;
        // Slides in from beyond the edge it sits at, stays, and slides back out.
        float side = popupsAtTop_ ? 1.0f : -1.0f;
        // At the top the pop-up moves from y 730 to 560, at the bottom from -730 to -560. The side
        // is read once per pop-up, so a change made while one is up applies from the next.
        eng::Vec3 away{0, side * 730, 0}, shown{0, side * 560, 0};
        o->position = away;
        o->setActive(true);
        runtime().tweens().position(*o, away, shown, 0.25, eng::Ease::Out, runtime().time());
        co_await eng::wait(popupTime);
        // The object may have gone during the wait, so the reference is looked up again after each
        // one.
        if ((o = popup_.get()))
            runtime().tweens().position(*o, shown, away, 0.25, eng::Ease::In, runtime().time());
        // Slightly longer than the 0.25 second slide, so the pop-up is out of view before it is
        // hidden. With the default popupTime, each entry takes 3.3 seconds in all.
        co_await eng::wait(0.3);
        if ((o = popup_.get())) o->setActive(false);
    }
    popupRunning_ = false;
}

// ---------------------------------------------------------------- the service's own screens

void DesktopGamesClient::showLeaderboardUI() {
    if (ready("leaderboard screen")) openScreen("leaderboards");
}

void DesktopGamesClient::showAchievementsUI() {
    if (ready("achievement screen")) openScreen("achievements");
}

void DesktopGamesClient::onResize() {
    if (eng::Object* p = popup_.get()) {
        const float fit = ui::fitScale(runtime(), kPopupWidth);
        p->scale = {fit, fit, 1};
    }
    // The copy is needed: openScreen() takes its argument by reference and first calls
    // closeScreen(), which sets screenKind_ to "none" before the kind is read.
    if (screen_) openScreen(std::string(screenKind_));
}

// Also runs with no screen open, as openScreen() calls it each time before building.
void DesktopGamesClient::closeScreen() {
    if (eng::Object* s = screen_.get()) s->destroy();
    screen_.reset();
    screenKind_ = "none";
}
