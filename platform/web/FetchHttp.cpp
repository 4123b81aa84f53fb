// HTTP in a browser: libcurl is not there, the page's own fetch is. The browser calls back between
// frames; the results are handed over from `poll`, once a frame, as everywhere else.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Http.h"

namespace eng {

struct Http::Impl {
    struct Request {
        emscripten_fetch_t* fetch = nullptr;  // null once the browser is done with it
        size_t limit = 0;
        Answer answer;
        bool finished = false;
        Response response;
        // What the browser reads while the request runs.
        std::string method, body;
        std::vector<std::string> headerText;
        std::vector<const char*> headers;
        int id = 0;
    };
    std::vector<std::unique_ptr<Request>> requests;
};

namespace {

using Request = Http::Impl::Request;

std::string retryAfterOf(emscripten_fetch_t* fetch) {
    const size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) return "";
    std::string all(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, all.data(), all.size());
    std::transform(all.begin(), all.end(), all.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find('\n', at), all.size());
        const std::string line = all.substr(at, end - at);
        at = end + 1;
        if (line.rfind("retry-after:", 0) != 0) continue;
        const size_t from = line.find_first_not_of(" \t", 12);
        const size_t to = line.find_last_not_of(" \t\r");
        return from == std::string::npos || to < from ? "" : line.substr(from, to - from + 1);
    }
    return "";
}

// Status 0: no answer at all (network, time limit, a refused cross-origin request).
void finish(emscripten_fetch_t* fetch, std::string error) {
    auto* r = static_cast<Request*>(fetch->userData);
    if (!r) return;  // closed by us
    if (error.empty() && fetch->numBytes > r->limit)
        error = "response larger than " + std::to_string(r->limit) + " bytes";
    if (error.empty()) {
        r->response.status = fetch->status;
        if (fetch->data) r->response.body.assign(fetch->data, size_t(fetch->numBytes));
        r->response.retryAfter = retryAfterOf(fetch);
    }
    r->response.error = std::move(error);
    r->finished = true;
    r->fetch = nullptr;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
}

void onSuccess(emscripten_fetch_t* fetch) {
    finish(fetch, "");
}

void onError(emscripten_fetch_t* fetch) {
    // An error status is an answer like any other: its body says why.
    finish(fetch, fetch->status ? std::string() : std::string("no response (") + fetch->statusText + ")");
}

void onProgress(emscripten_fetch_t* fetch) {
    auto* r = static_cast<Request*>(fetch->userData);
    if (r && fetch->totalBytes > r->limit) {
        finish(fetch, "response larger than " + std::to_string(r->limit) + " bytes");
    }
}

void close(Request& r) {
    if (!r.fetch) return;
    emscripten_fetch_t* fetch = r.fetch;
    r.fetch = nullptr;
    fetch->userData = nullptr;  // closing a running fetch reports an error: nobody listens
    emscripten_fetch_close(fetch);
}

}  // namespace

Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() {
    for (auto& r : impl_->requests) close(*r);
}

void Http::start(const Request& request, Answer answer, int id) {
    auto r = std::make_unique<Impl::Request>();
    r->limit = request.limit ? request.limit : maxBytes;
    r->answer = std::move(answer);
    r->id = id;
    r->method = request.method;
    r->body = request.body;
    for (const auto& [name, value] : request.headers) {
        r->headerText.push_back(name);
        r->headerText.push_back(value);
    }
    for (const std::string& h : r->headerText) r->headers.push_back(h.c_str());
    r->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, r->method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    const double timeout = request.timeout >= 0 ? request.timeout : timeoutSeconds;
    attr.timeoutMSecs = unsigned(std::max(0.0, timeout) * 1000);
    attr.requestHeaders = r->headers.data();
    if (!r->body.empty()) {
        attr.requestData = r->body.data();
        attr.requestDataSize = r->body.size();
    }
    attr.userData = r.get();
    attr.onsuccess = onSuccess;
    attr.onerror = onError;
    attr.onprogress = onProgress;
    Impl::Request* running = r.get();
    impl_->requests.push_back(std::move(r));
    // The browser may answer at once (a bad URL): the request is listed before it starts.
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!running->finished) running->fetch = fetch;
}

void Http::cancel(int id) {
    auto& list = impl_->requests;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->id == id; });
    if (it == list.end()) return;
    close(**it);
    list.erase(it);
}

int Http::pending() const {
    return int(impl_->requests.size());
}

void Http::poll() {
    auto& list = impl_->requests;
    std::vector<std::unique_ptr<Impl::Request>> done;
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->finished) {
            done.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : done)
        if (r->answer) r->answer(r->response);
}

}  // namespace eng
