#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// HTTP through libcurl's multi interface (the browser's fetch on the web), polled once a frame, with a
// time and a size limit.
class Http {
public:
    using Done = std::function<void(const std::string& error, const std::string& body)>;

    struct Request {
        std::string method = "GET";
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;  // e.g. {"Authorization", "Bearer ..."}
        std::string body;                                          // sent when not empty
        double timeout = -1;                                       // seconds; below 0: `timeoutSeconds`
        size_t limit = 0;                                          // bytes of answer; 0: `maxBytes`
    };
    struct Response {
        int status = 0;          // 0: no answer came
        std::string body;        // what the server sent, with an error status too
        std::string error;       // why no answer came (network, time limit, size limit); else empty
        std::string retryAfter;  // the answer's Retry-After header, if any
    };
    using Answer = std::function<void(const Response&)>;

    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    double timeoutSeconds = 10;
    size_t maxBytes = 1 << 20;

    // Starts a GET with the limits above; returns its id. `done` runs from `poll` once it has finished,
    // with an error (an HTTP status of 400 or more counts as one) or the body.
    int get(const std::string& url, Done done);
    // The same with this request's own limits.
    int get(const std::string& url, Done done, double timeout, size_t limit);
    // Any method, with headers and a body; `answer` runs from `poll` with whatever came back. A header
    // with a line break in it is refused, so that nothing a server sent can add a header of its own.
    int send(const Request& request, Answer answer);
    // Drops a request that has not finished; its answer never runs.
    void cancel(int id);
    void poll();
    int pending() const;

    struct Impl;

private:
    // The back end's own part of `send` (libcurl, or the browser's fetch), once the headers are checked.
    void start(const Request& request, Answer answer, int id);
    std::unique_ptr<Impl> impl_;
    int lastId_ = 0;
};

namespace http {
// A header fit to send: a name, and no line break or NUL anywhere in it.
inline bool headerIsSafe(const std::string& name, const std::string& value) {
    auto clean = [](const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) == s.npos; };
    return !name.empty() && name.find(':') == name.npos && clean(name) && clean(value);
}
// `get`'s view of an answer: the error, or "HTTP N" for a status of 400 or more.
inline std::string errorOf(const Http::Response& response) {
    if (!response.error.empty()) return response.error;
    if (response.status >= 400) return "HTTP " + std::to_string(response.status);
    return "";
}
}  // namespace http

}  // namespace eng
