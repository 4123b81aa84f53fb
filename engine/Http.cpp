/*
 * Runs HTTP downloads through a libcurl that is opened at run time. A get fills one easy handle,
 * ties it to a request record and adds it to a shared multi handle, which is made on first use.
 * Each poll lets libcurl move the transfers on, which hands received bytes to the write callback,
 * then collects the finished ones, frees them and reports their outcome. Transfers depend on poll
 * being called regularly.
 */
#include "engine/Http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "engine/Log.h"

namespace eng {

namespace {
// libcurl and the TLS stack behind it cost several megabytes of memory just by being linked, and a
// normal game never downloads: the library is loaded on the first request.
struct Curl {
    bool ok = false;
    CURLcode (*global_init)(long);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
};

// The static is initialised once, so a failed load is remembered too and later requests fail at
// once instead of looking for the library again. The library is never closed, which keeps the
// function pointers valid.
const Curl& curl() {
    static const Curl c = [] {
        Curl api{};
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            log(std::string("HTTP unavailable: ") + dlerror());
            return api;
        }
        // The cast takes its type from the field, so each symbol gets the signature declared
        // above. The chain below stops at the first missing name and leaves `ok` false.
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        api.ok = bind(api.global_init, "curl_global_init") && bind(api.multi_init, "curl_multi_init") &&
                 bind(api.multi_cleanup, "curl_multi_cleanup") &&
                 bind(api.multi_add_handle, "curl_multi_add_handle") &&
                 bind(api.multi_remove_handle, "curl_multi_remove_handle") &&
                 bind(api.multi_perform, "curl_multi_perform") &&
                 bind(api.multi_info_read, "curl_multi_info_read") && bind(api.easy_init, "curl_easy_init") &&
                 bind(api.easy_cleanup, "curl_easy_cleanup") && bind(api.easy_setopt, "curl_easy_setopt") &&
                 bind(api.easy_getinfo, "curl_easy_getinfo") && bind(api.easy_strerror, "curl_easy_strerror");
        if (!api.ok)
            log("HTTP unavailable: libcurl lacks a function");
        else
            api.global_init(CURL_GLOBAL_DEFAULT);
        return api;
    }();
    return c;
}
}  // namespace

struct Http::Impl {
    CURLM* multi = nullptr;
    struct Request {
        CURL* easy;
        std::string body;
        size_t limit;
        bool tooLarge = false;
        Done done;
        int id = 0;
    };
    // Owned here. Each record has its own allocation because libcurl holds its address, which must
    // not change when the vector grows.
    std::vector<Request*> requests;
    int lastId = 0;
};

namespace {
// Called by libcurl during multi_perform for each piece of a body; returning fewer bytes than
// offered makes the transfer fail. The limit is inclusive: with a limit of 10 and 8 bytes held, 2
// more fit, but 3 more would make 11 and stop it. `tooLarge` lets poll name the limit instead of a
// general write error.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Http::Impl::Request*>(user);
    size_t n = size * count;
    if (r->body.size() + n > r->limit) {
        r->tooLarge = true;
        return 0;  // aborts the transfer
    }
    r->body.append(data, n);
    return n;
}
}  // namespace

Http::Http() : impl_(std::make_unique<Impl>()) {}

// Unfinished requests are dropped without running their `done`. Easy handles leave the multi
// handle before either is cleaned up, as libcurl requires.
Http::~Http() {
    for (auto* r : impl_->requests) {
        curl().multi_remove_handle(impl_->multi, r->easy);
        curl().easy_cleanup(r->easy);
        delete r;
    }
    if (impl_->multi) curl().multi_cleanup(impl_->multi);
}

int Http::get(const std::string& url, Done done) {
    return get(url, std::move(done), timeoutSeconds, maxBytes);
}

int Http::get(const std::string& url, Done done, double timeout, size_t limit) {
    const Curl& c = curl();
    if (c.ok && !impl_->multi) impl_->multi = c.multi_init();
    CURL* easy = impl_->multi ? c.easy_init() : nullptr;
    const int id = ++impl_->lastId;
    // Without a usable handle `done` runs right here, before the caller has received the id. The
    // id is used up all the same.
    if (!easy) {
        if (done) done("HTTP unavailable", "");
        return id;
    }
    auto* r = new Impl::Request{easy, {}, limit, false, std::move(done), id};
    c.easy_setopt(easy, CURLOPT_URL, url.c_str());
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    c.easy_setopt(easy, CURLOPT_WRITEDATA, r);
    // Covers the whole transfer, in milliseconds: 0.25 seconds becomes 250.
    c.easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeout * 1000));
    c.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Leads poll from a finished easy handle back to its request.
    c.easy_setopt(easy, CURLOPT_PRIVATE, r);
    c.multi_add_handle(impl_->multi, easy);
    impl_->requests.push_back(r);
    return id;
}

void Http::cancel(int id) {
    auto it = std::find_if(impl_->requests.begin(), impl_->requests.end(),
                           [&](const Impl::Request* r) { return r->id == id; });
    if (it == impl_->requests.end()) return;
    Impl::Request* r = *it;
    curl().multi_remove_handle(impl_->multi, r->easy);
    curl().easy_cleanup(r->easy);
    impl_->requests.erase(it);
    delete r;
}

int Http::pending() const {
    return int(impl_->requests.size());
}

void Http::poll() {
    if (!impl_->multi || impl_->requests.empty()) return;
    const Curl& c = curl();
    int running = 0;
    c.multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = c.multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Impl::Request* r = nullptr;
        c.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
        long status = 0;
        c.easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (r->tooLarge) {
            error = "response larger than " + std::to_string(r->limit) + " bytes";
        } else if (msg->data.result != CURLE_OK) {
            error = c.easy_strerror(msg->data.result);
        } else if (status >= 400) {
            // To libcurl a 404 is a completed transfer, so it has to be turned into an error here.
            error = "HTTP " + std::to_string(status);
        }
        // The message does not survive the removal of its handle, so its result and status are
        // read before this.
        c.multi_remove_handle(impl_->multi, r->easy);
        c.easy_cleanup(r->easy);
        std::erase(impl_->requests, r);
        // `done` runs last, on moved-out values and with the request already off the list, so it
        // can start or cancel other requests.
        Done done = std::move(r->done);
        std::string body = std::move(r->body);
        delete r;
        if (done) done(error, error.empty() ? body : std::string());
    }
}

}  // namespace eng
