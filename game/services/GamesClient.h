#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Handle.h"

namespace eng {
class Scene;
}

// What the game asks of the games service when it starts it: no optional features, so nothing to set.
struct GamesClientConfig {};

// The online games service as the game needs it: sign-in, leaderboards, achievements and the
// service's own screens. A phone build wraps its SDK behind this; the desktop build uses
// DesktopGamesClient. Reports are fire and forget: the game never looks at their outcome.
class GamesClient {
public:
    virtual ~GamesClient() = default;
    virtual void initialize(const GamesClientConfig& config) = 0;
    // Makes this the platform that sign-in, scores and achievements go to.
    virtual void activate() = 0;

    virtual bool isAuthenticated() const = 0;
    // `done(true)` once the local player is signed in, `done(false)` when refused or cancelled.
    virtual void authenticate(std::function<void(bool)> done) = 0;

    virtual void reportScore(int64_t score, const std::string& leaderboardId) = 0;
    virtual void reportProgress(const std::string& achievementId, double percent) = 0;
    // A finished game's record, for a service that proves scores by playing them again; a service
    // that takes scores as numbers ignores it.
    virtual void submitRecord(const std::string& record) { (void)record; }

    virtual void showLeaderboardUI() = 0;
    virtual void showAchievementsUI() = 0;
    // Where the service's own notifications appear.
    virtual void setPopupsAtTop() = 0;
};

// The games service client of this build: found if it exists already, else created (it survives
// screen changes).
eng::Ref<GamesClient> gamesServiceClient(eng::Scene& scene);
