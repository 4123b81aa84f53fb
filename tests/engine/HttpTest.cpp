/*
 * Runs the HTTP client against small servers on the same machine, each given its answer
 * beforehand. A request only registers a callback, and the tests then call poll() in a loop until
 * it has run or ten seconds have passed. The first tests use the short form, which reports an
 * error and a body. The later ones send a full Request, and look at the Response and at the raw
 * text the server received.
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

// The done flag tells a request that was never answered from one that succeeded with an empty
// error.
struct Result {
    bool done = false;
    std::string error, body;
};

// Returns once the callback has run, or after ten seconds with done still false. Callers therefore
// check done, or an error text that only a real report can give.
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
        // The limit belongs to the client and stays in force for the requests after this one.
        http.maxBytes = 100;
        LoopbackServer server(response("200 OK", std::string(5000, 'x')));
        Result r = fetch(http, server.url());
        EXPECT_NE(r.error.find("larger than 100"), std::string::npos) << r.error;
        // Nothing of an answer that is too large is handed over, not even the part within the
        // limit.
        EXPECT_EQ(r.body, "");
    }
    // The request broken off for its size must not linger as pending either.
    EXPECT_EQ(http.pending(), 0);
    Result bad = fetch(http, "file:///etc/passwd");
    // A refused URL still reaches the callback, so a caller waiting for it is not left hanging.
    EXPECT_TRUE(bad.done);
    EXPECT_NE(bad.error, "") << "only http and https are fetched";
}

TEST(HttpTest, CancelledRequestNeverReportsAndOwnLimitsApply) {
    eng::Http http;
    // With no answer to send, the request is still open when it is cancelled.
    LoopbackServer silent(std::nullopt);
    bool reported = false;
    const int id = http.get(silent.url(), [&](const std::string&, const std::string&) { reported = true; });
    // Twenty rounds of 2 ms give the request about 40 ms to get under way before the cancel.
    for (int i = 0; i < 20; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    http.cancel(id);
    EXPECT_EQ(http.pending(), 0);
    // One more poll, as a report held back by the cancel would come out here.
    http.poll();
    EXPECT_FALSE(reported);

    // The client keeps its default limit this time, so the 300 bytes can only be refused by the
    // 200 passed with the request itself.
    LoopbackServer big(response("200 OK", std::string(300, 'x')));
    Result r;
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

namespace {

// The full-request counterpart of fetch(). The response is copied out of the callback, and a
// timeout fails the test here and returns an empty Response.
eng::Http::Response sendAndWait(eng::Http& http, const eng::Http::Request& request) {
    eng::Http::Response out;
    bool done = false;
    http.send(request, [&](const eng::Http::Response& r) {
        out = r;
        done = true;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(done);
    return out;
}

TEST(HttpTest, PostsABodyWithHeadersAndKeepsAnErrorAnswersBodyAndRetryAfter) {
    eng::Http http;
    LoopbackServer server(
        "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 7\r\nContent-Length: 20\r\n"
        "Connection: close\r\n\r\n{\"error\": \"slow on\"}");
    eng::Http::Request request;
    request.method = "POST";
    request.url = server.base() + "v1/scores";
    request.headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}};
    request.body = std::string(3000, 'r');  // past the size where a client would wait for "100 Continue"
    const auto started = std::chrono::steady_clock::now();
    const eng::Http::Response r = sendAndWait(http, request);
    // The bound is under a second, so a client that paused that long for "100 Continue" before
    // sending the body would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_EQ(r.status, 429);
    // An answer with an error status is still an answer: error stays empty, the body is kept, and
    // errorOf() makes the text from the status. The short form above gives "HTTP 404" and drops
    // the body.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.body, "{\"error\": \"slow on\"}");
    EXPECT_EQ(r.retryAfter, "7");
    EXPECT_EQ(eng::http::errorOf(r), "HTTP 429");

    ASSERT_EQ(server.received().size(), 1u);
    const std::string got = server.received()[0];
    EXPECT_EQ(got.rfind("POST /v1/scores HTTP/1.1\r\n", 0), 0u) << got;
    EXPECT_NE(got.find("\r\nAuthorization: Bearer abc\r\n"), std::string::npos);
    EXPECT_NE(got.find("\r\nContent-Length: 3000\r\n"), std::string::npos);
    // The body comes last in the request, so its final 3000 characters must be the ones sent.
    EXPECT_EQ(got.substr(got.size() - 3000), request.body);
}

TEST(HttpTest, AHeaderWithALineBreakIsNeverSent) {
    eng::Http http;
    LoopbackServer server(response("200 OK", "{}"));
    // The first value would add a header line of its own, the second has a bare line feed, and the
    // third a zero byte. The third is built with its length of 3, because a plain C string would
    // end after the "a".
    for (const std::string& value :
         {std::string("Bearer x\r\nX-Admin: 1"), std::string("Bearer x\ny"), std::string("a\0b", 3)}) {
        eng::Http::Request request;
        request.url = server.base() + "v1/players/me";
        request.headers = {{"Authorization", value}};
        const eng::Http::Response r = sendAndWait(http, request);
        // Status 0 means that no answer came, and the error text tells why.
        EXPECT_EQ(r.status, 0) << value;
        EXPECT_NE(r.error, "");
    }
    // The refusal has to come before anything is sent, so none of the three requests may have
    // reached the server.
    EXPECT_TRUE(server.received().empty());
}

}  // namespace
