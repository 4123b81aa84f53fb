// What both back ends of Http share: the plain download on top of `send`, and the check of the headers
// before either starts a request.
#include "engine/Http.h"

namespace eng {

int Http::get(const std::string& url, Done done) {
    return get(url, std::move(done), timeoutSeconds, maxBytes);
}

int Http::get(const std::string& url, Done done, double timeout, size_t limit) {
    Request request;
    request.url = url;
    request.timeout = timeout;
    request.limit = limit;
    return send(request, [done = std::move(done)](const Response& r) {
        if (!done) return;
        const std::string error = http::errorOf(r);
        done(error, error.empty() ? r.body : std::string());
    });
}

int Http::send(const Request& request, Answer answer) {
    const int id = ++lastId_;
    for (const auto& [name, value] : request.headers)
        if (!http::headerIsSafe(name, value)) {
            if (answer) answer(Response{0, "", "a header with a line break in it", ""});
            return id;
        }
    start(request, std::move(answer), id);
    return id;
}

}  // namespace eng
