/*
 * Acts as a games service on the local machine. The order of calls matters: initialize() opens the
 * store and builds the pop-up, activate() then allows sign-in, and ready() turns away reports and
 * screens until both activation and sign-in are done. Sign-in requests gather in a list that one
 * delayed call answers. Accepted reports go to this run's lists and to the store, and pop-ups wait
 * in a queue that a single coroutine shows one by one on one reused object.
 */
#include "game/services/DesktopGamesClient.h"

#include <algorithm>
#include <filesystem>

#include "engine/Canvas.h"
#include "engine/Clock.h"
#include "engine/Controls.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/Tween.h"
#include "engine/Widgets.h"
#include "game/services/GamesCatalogue.h"
#include "game/services/ServiceUi.h"

const eng::MethodTable* DesktopGamesClient::methods() const {
    // These texts are the names used for calls by name, such as the delayed finishSignIn in
    // authenticate(), so an entry and its callers must change together.
    static const eng::MethodTable table{eng::method("finishSignIn", &DesktopGamesClient::finishSignIn),
                                        eng::method("signOut", &DesktopGamesClient::signOut),
                                        eng::method("closeScreen", &DesktopGamesClient::closeScreen)};
    return &table;
}

void DesktopGamesClient::initialize(const GamesClientConfig&) {
    // A second call would load the store again and add a second pop-up object.
    if (initialized_) return;
    initialized_ = true;
    // The service's records sit beside the saved values, in the data folder.
    const std::string& prefs = eng::Component::store().prefs().path();
    std::string file;
    // Saved values at "data/prefs.json" put the records at "data/games_service.json". Without a
    // path for the saved values, the store is given an empty file name.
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
    // Activation is checked first, so the log names the earliest step still to be done.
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
    // A refusal here, or an existing sign-in below, is answered before this call returns;
    // otherwise the answer comes after signInDelay. Callers must cope with both.
    if (!active_) {
        eng::log("games service: not active, sign-in refused");
        if (done) done(false);
        return;
    }
    if (authenticated_) {
        if (done) done(true);
        return;
    }
    // A caller may pass no callback; the sign-in still runs.
    if (done) waiting_.push_back(std::move(done));
    if (signingIn_) return;  // one sign-in answers everyone who asked meanwhile
    signingIn_ = true;
    invoke("finishSignIn", signInDelay);
}

void DesktopGamesClient::finishSignIn() {
    // Both flags are read when the delay is over, so a change made while the sign-in is under way
    // still counts.
    completeSignIn(active_ && !refuseSignIn);
}

void DesktopGamesClient::completeSignIn(bool success) {
    // The state is settled before anyone is answered, so a callback that asks isAuthenticated()
    // sees the new result.
    signingIn_ = false;
    authenticated_ = success;
    if (!success) eng::log("games service: sign-in refused");
    // The list is taken out first because a callback may call authenticate() again, and adding to
    // the list being walked would break the loop.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done(success);
    // After the answers, so the greeting appears where the game has just asked pop-ups to go.
    if (success) popup("ic_trophy", "Games service", "Signed in");
}

void DesktopGamesClient::signOut() {
    // The service stays active, so the player can sign in again without another activate().
    authenticated_ = false;
    closeScreen();
}

// ---------------------------------------------------------------- reports

void DesktopGamesClient::reportScore(int64_t score, const std::string& leaderboardId) {
    if (!ready("score")) return;
    // Unknown ids stop here, before they reach the run's list or the store.
    if (!GamesCatalogue::leaderboard(leaderboardId)) {
        eng::log("games service: no leaderboard " + leaderboardId);
        return;
    }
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
    // Noted before the store is asked, so repeated reports are listed too; the pop-up appears only
    // when the store returns true.
    reported_.push_back(achievementId);
    if (store_.reportProgress(achievementId, percent)) popup("ic_medal", "Achievement unlocked", a->title);
}

// ---------------------------------------------------------------- pop-ups

namespace {
constexpr int kDepth = serviceui::kPopupDepth;
constexpr float kPopupWidth = 560, kPopupHeight = 96;
constexpr double kSlide = 0.25;  // seconds to slide in, and out
}  // namespace

void DesktopGamesClient::buildPopup() {
    using namespace serviceui;
    using namespace ui;
    eng::Object& root = object().addChild(kPopupName);
    popup_ = root.ref();
    root.setActive(false);
    // Positions count from the card's centre: the left edge is at -280, the badge at -224 and the
    // texts start at -172.
    const float left = -kPopupWidth / 2;
    card(root, "card", {0, 0, 0}, {kPopupWidth, kPopupHeight}, kDepth);
    sprite(root, "badge", "btn_disc", {left + 56, 0, 0}, kDepth + 1, {72, 72});
    popupIcon_ = eng::refOf(sprite(root, "icon", "", {left + 56, 0, 0}, kDepth + 2, {48, 48}, colour::gold));
    eng::Label& title = label(root, "popupTitle", "", {left + 108, 17, 0}, 22, eng::Font::SemiBold,
                              colour::muted, kDepth + 1);
    // Pivoted at its left edge, so texts of differing length start at the same x.
    title.pivot = {0, 0.5f};
    popupTitle_ = eng::refOf(title);
    eng::Label& detail = label(root, "popupDetail", "", {left + 108, -15, 0}, 32, eng::Font::Bold,
                               eng::Color::white(), kDepth + 1);
    detail.pivot = {0, 0.5f};
    popupDetail_ = eng::refOf(detail);
}

DesktopGamesClient::PopupPlace DesktopGamesClient::popupPlace() const {
    const eng::Vec2 screen = ui::visibleCanvas(controls());
    constexpr float kMargin = 20;
    // Where the live screen keeps a band for it; else at the top (or the bottom) edge.
    eng::Vec2 centre{0, (popupsAtTop_ ? 1.0f : -1.0f) * (eng::kCanvasTop - kMargin - kPopupHeight / 2)};
    eng::Vec2 size{screen.x, kPopupHeight};
    if (const auto* spot = scene().find<ui::ToastSpot>(ui::kToastSpot)) {
        // The spot's size is in its own units; its world scale brings it to the units of its
        // position.
        const eng::Vec3 at = spot->object().worldPosition(), scale = spot->object().worldScale();
        centre = {at.x, at.y};
        size = {spot->size.x * scale.x, spot->size.y * scale.y};
    }
    // Only what lies on the screen, within its margin, counts.
    const float right = std::min(centre.x + size.x / 2, screen.x / 2 - kMargin);
    const float left = std::max(centre.x - size.x / 2, -screen.x / 2 + kMargin);
    // A band 280 wide and 96 high gives 280 / 560 = 0.5, so the card is drawn at half size. It
    // never grows beyond 1, and a band wholly off the screen, where right falls below left, gives
    // 0 instead of a negative scale.
    const float fit = std::max(0.0f, std::min({1.0f, (right - left) / kPopupWidth, size.y / kPopupHeight}));
    // The last value is the centre's x when the card is out of sight: on a screen 1080 wide at
    // full scale, 540 + 280 + 20 = 820 + 20 = 840, which leaves its left edge 20 past the
    // screen's.
    return {{(left + right) / 2, centre.y}, fit, screen.x / 2 + kPopupWidth * fit / 2 + kMargin};
}

void DesktopGamesClient::popup(const std::string& icon, const std::string& title, const std::string& detail) {
    popups_.push_back({icon, title, detail});
    // A running coroutine picks the new entry up from the queue; a second one would fight over the
    // same object.
    if (popupRunning_) return;
    popupRunning_ = true;
    startCoroutine(runPopups());
}

eng::Task DesktopGamesClient::runPopups() {
    while (!popups_.empty()) {
        Popup next = popups_.front();
        popups_.pop_front();
        if (!popup_) break;
        if (eng::Sprite* i = popupIcon_.get()) i->spriteName = next.icon;
        if (eng::Label* t = popupTitle_.get()) t->text = next.title;
        if (eng::Label* d = popupDetail_.get()) d->text = next.detail;
        // Slides in along its band from beyond the right edge, stays, and slides back out. It follows
        // its band every frame, so a screen that changes or is resized meanwhile keeps it clear.
        const double start = clock().time(), end = start + popupTime + kSlide;
        for (double now = start; now < end; now = clock().time()) {
            eng::Object* o = popup_.get();
            // The object is looked up anew each frame, as it may be destroyed during the wait. The
            // flag must be cleared on this way out too, or popup() would never start the coroutine
            // again.
            if (!o) {
                popupRunning_ = false;
                co_return;
            }
            const PopupPlace place = popupPlace();
            // With the default times the whole run lasts 3.25 s: this climbs from 0 to 1 in the
            // first 0.25 s, stays at 1, and falls back to 0 from 3.0 s on.
            const double in = std::min({1.0, (now - start) / kSlide, (end - now) / kSlide});
            const float away = 1 - eng::applyEase(eng::Ease::Out, float(in));
            o->scale = {place.scale, place.scale, 1};
            o->position = {place.centre.x + away * (place.away - place.centre.x), place.centre.y, 0};
            // Activated only once placed, so the card does not flash up where the last one ended.
            o->setActive(true);
            co_await eng::wait(0);
        }
        if (eng::Object* o = popup_.get()) o->setActive(false);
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
    // The kind is passed as a copy because openScreen() takes a reference and closeScreen()
    // overwrites screenKind_.
    if (screen_) openScreen(std::string(screenKind_));
}

void DesktopGamesClient::closeScreen() {
    // The object may already be gone, or no screen may be open; the reference and the kind are
    // reset either way.
    if (eng::Object* s = screen_.get()) s->destroy();
    screen_.reset();
    screenKind_ = "none";
}
