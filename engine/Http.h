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

    void get(const std::string& url, Done done);
    void poll();
    int pending() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
