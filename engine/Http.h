#pragma once
#include <functional>
#include <memory>
#include <string>

namespace eng {

// HTTP GET through libcurl's multi interface, polled once a frame, with a time and a size limit.
class Http {
public:
    using Done = std::function<void(const std::string& error, const std::string& body)>;
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    double timeoutSeconds = 10;
    size_t maxBytes = 1 << 20;

    // Starts a GET with the limits above; returns its id. `done` runs from `poll` once it has finished.
    int get(const std::string& url, Done done);
    // The same with this request's own limits.
    int get(const std::string& url, Done done, double timeout, size_t limit);
    // Drops a request that has not finished; its `done` never runs.
    void cancel(int id);
    void poll();
    int pending() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
