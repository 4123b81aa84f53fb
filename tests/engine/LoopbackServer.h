#pragma once
// A small HTTP server on the loopback interface for tests: it answers every request with one fixed
// reply, or, given none, takes the connection and never answers. It keeps what it was sent.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

class LoopbackServer {
public:
    explicit LoopbackServer(std::optional<std::string> reply) : reply_(std::move(reply)) {
        fd_ = bindLoopback(port_, 4);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                const std::string request = readRequest(c);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.push_back(request);
                }
                if (!reply_) {
                    held_.push_back(c);
                    continue;
                }
                (void)::write(c, reply_->data(), reply_->size());
                ::close(c);
            }
        });
    }
    ~LoopbackServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
        for (int c : held_) ::close(c);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // Every request taken so far, head and body, as it came.
    std::vector<std::string> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string url() const { return base() + "map/1.txt"; }

    // A loopback port that nobody listens on.
    static int deadPort() {
        int port = 0;
        ::close(bindLoopback(port, 0));
        return port;
    }

    // A socket on a free loopback port, which it sets; listening with `backlog` when that is above 0.
    static int bindLoopback(int& port, int backlog) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (backlog > 0) ::listen(fd, backlog);
        return fd;
    }

    // A whole HTTP/1.1 answer.
    static std::string response(const std::string& status, const std::string& body) {
        // The length counts the bytes of the body, so "missing" gives 7. The close header matches
        // the server, which hangs up after one reply.
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    // One request from `c`: its head, and as much body as its Content-Length says.
    static std::string readRequest(int c) {
        std::string in;
        char buf[4096];
        for (;;) {
            const size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t length = 0;
                const size_t at = in.find("Content-Length: ");
                if (at != std::string::npos && at < head) length = std::stoul(in.substr(at + 16));
                if (in.size() >= head + 4 + length) return in;
            }
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) return in;
            in.append(buf, size_t(n));
        }
    }

private:
    std::optional<std::string> reply_;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> held_;
};

}  // namespace test
