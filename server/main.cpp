// octogrid-server: the games service (players, boards proven by replay, achievements) over HTTP on the
// loopback address; a reverse proxy in front of it carries TLS to the world.
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "server/Service.h"

namespace {

constexpr const char* kUsage =
    "usage: octogrid-server [--port N] [--db sqlite:FILE | --db postgresql://...] [--maps DIR]\n"
    "                       [--rate N] [--threads N] [--connections N] [--behind-proxy]\n";

struct Settings {
    int port = 8787;
    std::string db;
    std::string maps = OCTO_MAPS_DIR;
    double rate = 10;
    int threads = 64;
    int connections = server::kConnections;
    bool behindProxy = false;
};

std::optional<long> whole(const std::string& text, long lo, long hi) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < lo || n > hi) return std::nullopt;
    return n;
}

std::optional<Settings> parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--behind-proxy") {
            s.behindProxy = true;
        } else if (!hasValue) {
            return std::nullopt;
        } else if (a == "--port") {
            const auto n = whole(argv[++i], 0, 65535);
            if (!n) return std::nullopt;
            s.port = int(*n);
        } else if (a == "--db") {
            s.db = argv[++i];
        } else if (a == "--maps") {
            s.maps = argv[++i];
        } else if (a == "--rate") {
            const auto n = whole(argv[++i], 1, 1000000);
            if (!n) return std::nullopt;
            s.rate = double(*n);
        } else if (a == "--threads") {
            const auto n = whole(argv[++i], 1, 1024);
            if (!n) return std::nullopt;
            s.threads = int(*n);
        } else if (a == "--connections") {
            const auto n = whole(argv[++i], 1, 1024);
            if (!n) return std::nullopt;
            s.connections = int(*n);
        } else {
            return std::nullopt;
        }
    }
    return s;
}

// The server's own data folder: $XDG_DATA_HOME/octogrid-server, else ~/.local/share/octogrid-server.
std::string defaultDatabase() {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home && *home ? home : ".") / ".local/share";
    const fs::path dir = base / "octogrid-server";
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    return "sqlite:" + (dir / "scores.db").string();
}

// The library listens with a backlog of 5, which drops the connections a burst of clients opens (each
// dropped SYN waits a second to be sent again); the socket listens again with the system's largest.
class Http : public httplib::Server {
public:
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

bool loopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Settings> settings = parse(argc, argv);
    if (!settings) {
        std::cerr << kUsage;
        return 2;
    }
    // The signals that stop the server are taken by a thread of their own, so every other thread
    // (the pool's) starts with them blocked.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<server::Store> store;
    std::string url;
    try {
        url = settings->db.empty() ? defaultDatabase() : settings->db;
        store = server::openStore(url, settings->connections);
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "octogrid-server: cannot open the database: " << e.what() << "\n";
        return 1;
    }
    server::Options options;
    options.maps = settings->maps;
    options.rate = settings->rate;
    options.burst = settings->rate * 4;
    server::Service service(*store, options);

    Http http;
    const int threads = settings->threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // Each request is bounded in size and in time: a slow or endless client gives up its thread.
    http.set_payload_max_length(server::Service::kMaxBody);
    http.set_read_timeout(5);
    http.set_write_timeout(5);
    http.set_keep_alive_timeout(5);
    // A client keeps its connection for many requests rather than opening one every fifth.
    http.set_keep_alive_max_count(1000);
    // An answer goes out at once, not held for the client's acknowledgement of the last one.
    http.set_tcp_nodelay(true);
    const bool behindProxy = settings->behindProxy;
    auto handler = [&service, behindProxy](const httplib::Request& req, httplib::Response& res) {
        server::Request r{req.method, req.target, req.get_header_value("Authorization"), req.body, req.remote_addr};
        // Behind a proxy every request comes from it: the client's address is the one it names, and only
        // a proxy on this machine is believed.
        if (behindProxy && loopback(req.remote_addr) && req.has_header("X-Real-IP"))
            r.address = req.get_header_value("X-Real-IP");
        const server::Response out = service.handle(r);
        res.status = out.status;
        if (out.retryAfter > 0) res.set_header("Retry-After", std::to_string(out.retryAfter));
        if (!out.allow.empty()) res.set_header("Allow", out.allow);
        res.set_content(out.body, "application/json");
    };
    for (auto route : {&httplib::Server::Get, &httplib::Server::Delete, &httplib::Server::Options})
        (http.*route)(".*", handler);
    http.Post(".*", httplib::Server::Handler(handler));
    http.Put(".*", httplib::Server::Handler(handler));
    http.Patch(".*", httplib::Server::Handler(handler));
    // What the HTTP layer refuses itself (a body past the cap, a request it cannot read) answers in the
    // API's form too.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const std::string why = res.status == 413 ? "the body is too large" : "the request cannot be read";
        res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(R"({"error":"the service failed"})", "application/json");
    });
    // One line a request: never a header (the token) nor a body. Written whole in one call, so that
    // the lines of threads answering at once never mix and no thread holds a lock on the stream
    // (std::cerr writes each piece on its own, under one lock every request waits for).
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const std::string line =
            req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status) + "\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    });

    const int port = settings->port == 0 ? http.bind_to_any_port("127.0.0.1")
                                          : (http.bind_to_port("127.0.0.1", settings->port) ? settings->port : -1);
    if (port < 0) {
        std::cerr << "octogrid-server: cannot listen on 127.0.0.1:" << settings->port << "\n";
        return 1;
    }
    http.widenBacklog();
    // The database's address may hold a password: only its kind is shown.
    std::cout << "octogrid-server: listening on http://127.0.0.1:" << port << " ("
              << (url.rfind("sqlite:", 0) == 0 ? url : "postgresql") << ")" << std::endl;

    std::thread stopper([&http, stopping] {
        int signal = 0;
        sigwait(&stopping, &signal);
        http.stop();
    });
    http.listen_after_bind();
    if (stopper.joinable()) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return 0;
}
