#pragma once
#include <map>
#include <optional>
#include <string>

#include "engine/AtomicFile.h"

// The player's account on each games server (its id, name and secret token), kept in one JSON file of
// the data folder through AtomicFile, readable by its owner alone. The token is a password: it is
// never logged. An entry that is not an account (a damaged id or token) is left out when the file is
// read. An empty path keeps everything in memory.
class GamesAccount {
public:
    struct Player {
        std::string id, name, token;
    };

    GamesAccount() = default;
    explicit GamesAccount(std::string path);

    std::optional<Player> find(const std::string& server) const;
    // False, after a log line, when the file could not be written (the account then lasts this run).
    bool keep(const std::string& server, const Player& player);
    void forget(const std::string& server);

    // The forms the server gives: "p_" and 32 hex digits; 64 hex digits.
    static bool isPlayerId(const std::string& id);
    static bool isToken(const std::string& token);

private:
    bool save();

    std::optional<eng::AtomicFile> file_;
    std::map<std::string, Player> players_;
};
