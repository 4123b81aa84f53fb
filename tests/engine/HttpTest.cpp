#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/Http.h"

namespace {

// A one-shot HTTP server on the loopback interface that answers every request with `reply`.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            (void)::read(c, buf, sizeof buf);
            (void)::write(c, reply_.data(), reply_.size());
            ::close(c);
        });
    }
    ~LoopbackServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/map/1.txt"; }

private:
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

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
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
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

}  // namespace
