#pragma once
// The games server itself (octogrid-server) for a test: started on a free loopback port with a SQLite
// database in a folder of its own, stopped (SIGTERM) with its owner; plus blocking API calls, as a
// script or another player's client would make them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/Http.h"

namespace test {

class RealServer {
public:
    explicit RealServer(const std::string& folder) {
        const std::string db =
            "sqlite:" + folder + "/scores.db";  // made before the fork: the child only execs
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::execl(OCTO_SERVER_BINARY, OCTO_SERVER_BINARY, "--port", "0", "--db", db.c_str(), "--rate",
                    "1000", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // "octogrid-server: listening on http://127.0.0.1:PORT (...)"
        FILE* in = ::fdopen(out[0], "r");
        char line[256] = {};
        if (in && std::fgets(line, sizeof line, in)) {
            const std::string text = line;
            const size_t at = text.find("http://");
            if (at != std::string::npos) url_ = text.substr(at, text.find(' ', at) - at);
        }
        if (in) std::fclose(in);
    }
    ~RealServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    RealServer(const RealServer&) = delete;
    RealServer& operator=(const RealServer&) = delete;

    // Empty when it did not start.
    const std::string& url() const { return url_; }

    struct Answer {
        int status = 0;
        nlohmann::json body;
    };
    Answer call(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& token = "") const {
        eng::Http http;
        eng::Http::Request r;
        r.method = method;
        r.url = url_ + path;
        r.body = body;
        if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
        Answer a;
        bool done = false;
        http.send(r, [&](const eng::Http::Response& response) {
            a.status = response.status;
            a.body = nlohmann::json::parse(response.body, nullptr, false);
            done = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < until) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return a;
    }

private:
    pid_t pid_ = -1;
    std::string url_;
};

}  // namespace test
