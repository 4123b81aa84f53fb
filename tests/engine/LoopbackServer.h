/*
 * Listens on a port chosen by the kernel and serves connections one after another on a background
 * thread. The listening socket is ready before the constructor returns, so url() can be used at
 * once. The destructor ends the thread by shutting that socket down, joins it, and only then
 * touches the connections it kept.
 */
#pragma once
// A small HTTP server on the loopback interface for tests: it answers every request with one fixed
// reply, or, given none, takes the connection and never answers.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

class LoopbackServer {
public:
    explicit LoopbackServer(std::optional<std::string> reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero, which asks the kernel for a free one; getsockname then reads
        // back which it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                // A failed accept is the loop's only way out, and the destructor brings it about.
                if (c < 0) return;
                char buf[2048];
                (void)::read(c, buf, sizeof buf);
                if (!reply_) {
                    // Kept open on purpose: closing it would show the client an ended connection
                    // instead of silence.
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
        // The thread appends to held_ without a lock, so it must have ended before the list is
        // walked.
        thread_.join();
        for (int c : held_) ::close(c);
    }
    // The thread holds this object's address, so a copy could not take over its work.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string url() const { return base() + "map/1.txt"; }

    // A loopback port that nobody listens on.
    static int deadPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    // A whole HTTP/1.1 answer.
    static std::string response(const std::string& status, const std::string& body) {
        // The length counts the bytes of the body, so "missing" gives 7. The close header matches
        // the server, which hangs up after one reply.
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    std::optional<std::string> reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<int> held_;
};

}  // namespace test
