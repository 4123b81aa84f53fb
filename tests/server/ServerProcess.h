#pragma once
// The real octogrid-server, started as a child process on a free loopback port, and an HTTP client for
// it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    // On `port` (0: a free one) with `options`; the server's log (stderr) goes to `log`.
    ServerProcess(std::vector<std::string> options, const std::string& log, int port = 0) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            if (FILE* f = std::fopen(log.c_str(), "a")) ::dup2(fileno(f), 2);
            ::close(out[0]);
            std::vector<std::string> args = {OCTOGRID_SERVER, "--port", std::to_string(port)};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // "octogrid-server: listening on http://127.0.0.1:PORT (...)"
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string at = "listening on http://127.0.0.1:";
        if (const size_t p = line.find(at); p != std::string::npos) port_ = std::atoi(line.c_str() + p + at.size());
    }
    ~ServerProcess() { kill(SIGTERM); }

    int port() const { return port_; }
    void kill(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(2);
        c.set_read_timeout(10);
        return c;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace servertest
