/*
 * Drives the HTTP client against a loopback server in the same process. A test calls get, then
 * keeps polling until the callback has filled a result or ten seconds have passed, so an answer
 * that never comes fails the expectations instead of hanging the run. The cases cover success, an
 * error status, size limits, a refused scheme and cancelling.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/Http.h"
#include "tests/engine/LoopbackServer.h"

namespace {

using test::LoopbackServer;

// done is kept apart from error because success reports an empty error: without the flag, a good
// answer and no answer at all would look alike.
struct Result {
    bool done = false;
    std::string error, body;
};

Result fetch(eng::Http& http, const std::string& url) {
    Result r;
    http.get(url, [&](const std::string& e, const std::string& b) {
        r.done = true;
        r.error = e;
        r.body = b;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r.done && std::chrono::steady_clock::now() < until) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return r;
}

std::string response(const std::string& status, const std::string& body) {
    return LoopbackServer::response(status, body);
}

TEST(HttpTest, FetchesTextAndReportsErrorsAndOversizedAnswers) {
    eng::Http http;
    {
        LoopbackServer server(response("200 OK", "{\"remove\":\"1\"}"));
        Result r = fetch(http, server.url());
        EXPECT_TRUE(r.done);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.body, "{\"remove\":\"1\"}");
    }
    {
        LoopbackServer server(response("404 Not Found", "missing"));
        Result r = fetch(http, server.url());
        EXPECT_EQ(r.error, "HTTP 404");
        EXPECT_EQ(r.body, "");
    }
    {
        // The limit is set on the client, so it holds for later requests too. The 5000-byte body
        // passes it, and the caller gets an error and an empty body, not the first 100 bytes.
        http.maxBytes = 100;
        LoopbackServer server(response("200 OK", std::string(5000, 'x')));
        Result r = fetch(http, server.url());
        EXPECT_NE(r.error.find("larger than 100"), std::string::npos) << r.error;
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(http.pending(), 0);
    Result bad = fetch(http, "file:///etc/passwd");
    EXPECT_TRUE(bad.done);
    EXPECT_NE(bad.error, "") << "only http and https are fetched";
}

TEST(HttpTest, CancelledRequestNeverReportsAndOwnLimitsApply) {
    eng::Http http;
    LoopbackServer silent(std::nullopt);
    bool reported = false;
    const int id = http.get(silent.url(), [&](const std::string&, const std::string&) { reported = true; });
    // At least 40 ms of polling gives the request time to get under way, so that cancel meets a
    // live connection which the server holds open.
    for (int i = 0; i < 20; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    http.cancel(id);
    EXPECT_EQ(http.pending(), 0);
    http.poll();
    EXPECT_FALSE(reported);

    LoopbackServer big(response("200 OK", std::string(300, 'x')));
    Result r;
    // No maxBytes is set on this client, so the 200 in the error can only come from the last
    // argument: 300 bytes are refused for this one request.
    http.get(
        big.url(),
        [&](const std::string& e, const std::string&) {
            r.done = true;
            r.error = e;
        },
        5, 200);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r.done && std::chrono::steady_clock::now() < until) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NE(r.error.find("larger than 200"), std::string::npos) << r.error;
}

}  // namespace
