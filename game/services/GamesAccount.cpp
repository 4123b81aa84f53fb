/*
 * Keeps a map from server to player account in memory and mirrors it to a JSON file. The
 * constructor reads the file once; after that find() answers from the map, and a change rewrites
 * the whole file through save(). The same parse() serves to check the file and to fill the map.
 */
#include "game/services/GamesAccount.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace {

// True for an empty string as well, so the callers check the length first.
bool hex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::map<std::string, GamesAccount::Player> parse(const std::string& text, bool& ok) {
    std::map<std::string, GamesAccount::Player> players;
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // tests.
    auto j = nlohmann::json::parse(text, nullptr, false);
    ok = !j.is_discarded() && j.is_object() && j.contains("accounts") && j["accounts"].is_object();
    if (!ok) return players;
    for (auto& [server, a] : j["accounts"].items()) {
        if (!a.is_object()) continue;
        GamesAccount::Player p{a.value("id", ""), a.value("name", ""), a.value("token", "")};
        // An entry in the wrong form is skipped without clearing ok, so the other accounts still
        // load.
        if (GamesAccount::isPlayerId(p.id) && GamesAccount::isToken(p.token)) players[server] = p;
    }
    return players;
}

}  // namespace

bool GamesAccount::isPlayerId(const std::string& id) {
    return id.size() == 34 && id.rfind("p_", 0) == 0 && hex(id.substr(2));
}

bool GamesAccount::isToken(const std::string& token) {
    return token.size() == 64 && hex(token);
}

GamesAccount::GamesAccount(std::string path) {
    if (path.empty()) return;
    file_.emplace(std::move(path), "games service account", eng::Disk::ownerOnly());
    auto loaded = file_->load([](const std::string& text) {
        bool ok = false;
        parse(text, ok);
        return ok;
    });
    bool ok = false;
    if (!loaded.text.empty()) players_ = parse(loaded.text, ok);
}

std::optional<GamesAccount::Player> GamesAccount::find(const std::string& server) const {
    auto it = players_.find(server);
    if (it == players_.end()) return std::nullopt;
    return it->second;
}

bool GamesAccount::keep(const std::string& server, const Player& player) {
    players_[server] = player;
    return save();
}

void GamesAccount::forget(const std::string& server) {
    // The file is rewritten only when an entry was really removed.
    if (players_.erase(server)) save();
}

bool GamesAccount::save() {
    // Without a file there is nothing to write, and that counts as success.
    if (!file_) return true;
    nlohmann::json accounts = nlohmann::json::object();
    for (const auto& [server, p] : players_)
        accounts[server] = {{"id", p.id}, {"name", p.name}, {"token", p.token}};
    return file_->save(nlohmann::json{{"accounts", accounts}}.dump(2) + "\n");
}
