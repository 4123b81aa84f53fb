/*
 * Writes the state of the advertising and of the games service into a JSON object, both reached
 * through the AdMobManager instance. The manager's clients and banner views are cast to their
 * desktop types, and a missing manager or another client type falls back to false, "none" or an
 * empty array, so those keys are present either way. The "server" part is added when the games
 * client is a ServerGamesClient.
 */
#include "game/services/ServicesDump.h"

#include <nlohmann/json.hpp>

#include "game/services/AdMobManager.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/DesktopBannerView.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/ServerGamesClient.h"

namespace {
// A null view and a banner view of another type both give a null cast, and so count as not shown.
bool shown(const eng::Ref<BannerView>& view) {
    auto* desktop = dynamic_cast<DesktopBannerView*>(view.get());
    return desktop && desktop->shown();
}
}  // namespace

void servicesDump(nlohmann::json& out) {
    // Read the manager without creating one: a dump must not change what it reports on.
    AdMobManager* m = AdMobManager::_instance.get();
    auto* ads = m ? dynamic_cast<DesktopAdClient*>(m->adClient().get()) : nullptr;
    out["ads"] = {{"banner", m && shown(m->banner)},
                  {"banner2", m && shown(m->banner2)},
                  {"interstitialReady", m && m->IsInterstisialsAdReady},
                  {"rewardLoaded", m && m->isRewardLoaded},
                  {"overlay", ads ? ads->overlay() : "none"}};

    auto* games = m ? dynamic_cast<DesktopGamesClient*>(m->gamesClient().get()) : nullptr;
    nlohmann::json submitted = nlohmann::json::array(), achievements = nlohmann::json::array();
    if (games) {
        // Each pair lands as a two-element array, as in ["some_id", 1200].
        for (auto& [id, value] : games->submitted()) submitted.push_back({id, value});
        for (auto& id : games->reported()) achievements.push_back(id);
    }
    out["service"] = {
        {"signedIn", m && m->connectCheck()}, {"submitted", submitted}, {"achievements", achievements}};
    // With no games client the cast of null stays null and "server" is left out. This must come
    // after the assignment to out["service"], which replaces the whole object.
    if (auto* server = dynamic_cast<ServerGamesClient*>(games)) {
        // What the leaderboard screen lists: rank, name, score and whether it is the player's.
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& e : server->rows())
            rows.push_back({{"rank", e.rank},
                            {"name", e.name},
                            {"score", e.score},
                            {"me", e.player == server->playerId()}});
        // Indexed by the numeric value of the board's state, so the order must follow that enum,
        // and a state added there needs its name here.
        static const char* const states[] = {"none", "loading", "shown", "failed"};
        out["service"]["server"] = {{"player", server->playerId()},
                                    {"name", server->playerName()},
                                    {"queued", server->queued()},
                                    {"board", ServerGamesClient::kBoards[size_t(server->boardIndex())]},
                                    {"boardState", states[int(server->board().state)]},
                                    {"rows", rows}};
    }
}
