#pragma once
// The games service's API, apart from the HTTP server that carries it: a request in, an answer out.
// Scores are the ones a replay of the submitted record reaches with the rules library, never a number
// the client sends.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/RateLimit.h"
#include "server/Store.h"

namespace server {

struct Request {
    std::string method;
    std::string target;         // the path with its query
    std::string authorization;  // the Authorization header, if any
    std::string body;
    std::string address;        // whom the rate limit counts
};

struct Response {
    int status = 200;
    std::string body;      // JSON
    int retryAfter = 0;    // seconds, with 429
    std::string allow;     // the methods a path takes, with 405
};

struct Options {
    std::string maps;                // the folder of the stages' N.txt
    double rate = 10, burst = 40;    // requests a second per address and per token, and at once
    // Microseconds since 1970; the server's clock unless a test sets another.
    std::function<int64_t()> now = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    };
};

class Service {
public:
    Service(Store& store, Options options);
    // Never throws: a fault of the database is a 503, any other a 500.
    Response handle(const Request& request);

    static constexpr size_t kMaxBody = 1 << 20;  // the largest body taken (a long game's record is ~100 KB)

private:
    Response route(const Request& request);
    Store& store_;
    Options options_;
    RateLimit byAddress_, byToken_;
};

// The Monday (YYYY-MM-DD, UTC) of the week holding `micros`.
std::string weekOf(int64_t micros);

}  // namespace server
