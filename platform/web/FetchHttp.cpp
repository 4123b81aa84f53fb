// HTTP GET in a browser: libcurl is not there, the page's own fetch is. The browser calls back
// between frames; the results are handed over from `poll`, once a frame, as everywhere else.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Http.h"

namespace eng {

struct Http::Impl {
    struct Request {
        emscripten_fetch_t* fetch = nullptr;  // null once the browser is done with it
        size_t limit = 0;
        Done done;
        bool finished = false;
        std::string error, body;
        int id = 0;
    };
    std::vector<std::unique_ptr<Request>> requests;
    int lastId = 0;
};

namespace {

using Request = Http::Impl::Request;

void finish(emscripten_fetch_t* fetch, std::string error) {
    auto* r = static_cast<Request*>(fetch->userData);
    if (!r) return;  // closed by us
    if (error.empty() && fetch->numBytes > r->limit)
        error = "response larger than " + std::to_string(r->limit) + " bytes";
    if (error.empty()) r->body.assign(fetch->data, size_t(fetch->numBytes));
    r->error = std::move(error);
    r->finished = true;
    r->fetch = nullptr;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
}

void onSuccess(emscripten_fetch_t* fetch) {
    finish(fetch, "");
}

void onError(emscripten_fetch_t* fetch) {
    // Status 0: no answer at all (network, time limit, a refused cross-origin request).
    finish(fetch, fetch->status ? "HTTP " + std::to_string(fetch->status)
                                : std::string("no response (") + fetch->statusText + ")");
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

int Http::get(const std::string& url, Done done) {
    return get(url, std::move(done), timeoutSeconds, maxBytes);
}

int Http::get(const std::string& url, Done done, double timeout, size_t limit) {
    auto r = std::make_unique<Request>();
    r->limit = limit;
    r->done = std::move(done);
    r->id = ++impl_->lastId;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = unsigned(std::max(0.0, timeout) * 1000);
    attr.userData = r.get();
    attr.onsuccess = onSuccess;
    attr.onerror = onError;
    attr.onprogress = onProgress;
    Request* request = r.get();
    impl_->requests.push_back(std::move(r));
    // The browser may answer at once (a bad URL): the request is listed before it starts.
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!request->finished) request->fetch = fetch;
    return request->id;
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
    std::vector<std::unique_ptr<Request>> done;
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->finished) {
            done.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : done)
        if (r->done) r->done(r->error, r->error.empty() ? r->body : std::string());
}

}  // namespace eng
