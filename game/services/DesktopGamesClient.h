#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Task.h"
#include "engine/Vec.h"
#include "game/services/GamesClient.h"
#include "game/services/GamesStore.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

// The desktop games service. Signing in succeeds for the local player after a short delay on the game
// clock (a test may have it refused). Best scores and achievement progress are kept in
// "games_service.json" in the data folder, so they survive restarts. Its own screens (leaderboards,
// achievements, each with "Sign out" and the close button "serviceClose") and its pop-ups are survivor
// overlays under "GamesService".
class DesktopGamesClient : public eng::Component, public GamesClient {
public:
    static constexpr const char* kObjectName = "GamesService";
    // The object of a pop-up while one is up.
    static constexpr const char* kPopupName = "servicePopup";
    static constexpr const char* kFileName = "games_service.json";

    double signInDelay = 0.5;   // seconds from asking to being signed in
    bool refuseSignIn = false;  // every sign-in fails, as when the player cancels it
    double popupTime = 3.0;     // seconds a pop-up stays up

    void initialize(const GamesClientConfig& config) override;
    void activate() override;
    bool isAuthenticated() const override { return authenticated_; }
    void authenticate(std::function<void(bool)> done) override;
    void reportScore(int64_t score, const std::string& leaderboardId) override;
    void reportProgress(const std::string& achievementId, double percent) override;
    void showLeaderboardUI() override;
    void showAchievementsUI() override;
    void setPopupsAtTop() override { popupsAtTop_ = true; }

    // The player signs out in the service's own screen.
    void signOut();
    void closeScreen();

    // What this run has sent, in order (the scripted dump shows it).
    const std::vector<std::pair<std::string, int64_t>>& submitted() const { return submitted_; }
    const std::vector<std::string>& reported() const { return reported_; }
    const GamesStore& store() const { return store_; }
    // "none", "leaderboards" or "achievements".
    const std::string& screen() const { return screenKind_; }
    bool popupsAtTop() const { return popupsAtTop_; }

    const eng::MethodTable* methods() const override;
    // An open screen is built again for the new shape (a pop-up follows its band by itself).
    void onResize() override;

protected:
    // Answers everyone waiting for the sign-in under way.
    void completeSignIn(bool success);
    bool ready(const char* what) const;
    void popup(const std::string& icon, const std::string& title, const std::string& detail);
    void openScreen(const std::string& kind);
    // The leaderboard screen's card: its height, and what it holds below its title.
    virtual float leaderboardsHeight() const { return 720; }
    virtual void buildLeaderboards(eng::Object& card, float width, float height);

    bool active_ = false;
    bool authenticated_ = false;
    bool signingIn_ = false;
    GamesStore store_;
    std::string screenKind_ = "none";

private:
    void finishSignIn();
    eng::Task runPopups();
    // Where a pop-up shows now: its centre and scale in canvas units, and the x beyond the right edge
    // it slides from.
    struct PopupPlace {
        eng::Vec2 centre;
        float scale;
        float away;
    };
    PopupPlace popupPlace() const;
    void buildPopup();
    void buildAchievements(eng::Object& card, float width, float height);

    bool initialized_ = false;
    bool popupsAtTop_ = false;
    std::vector<std::function<void(bool)>> waiting_;
    std::vector<std::pair<std::string, int64_t>> submitted_;
    std::vector<std::string> reported_;

    struct Popup {
        std::string icon, title, detail;
    };
    std::deque<Popup> popups_;
    bool popupRunning_ = false;
    eng::Ref<eng::Object> popup_;
    eng::Ref<eng::Sprite> popupIcon_;
    eng::Ref<eng::Label> popupTitle_, popupDetail_;

    eng::Ref<eng::Object> screen_;
};
