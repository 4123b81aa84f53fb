/*
 * Runs HTTP transfers on libcurl without blocking the caller. `start` pairs an easy handle with a
 * heap record and puts it on one multi handle; each `poll` moves the transfers on and hands
 * finished ones to their answers. In between, curl fills the record through the two callbacks. A
 * record ends in `release`, from `poll`, `cancel` or the destructor, after its handle has left the
 * multi handle. Nothing here locks, so calls on one Http must not overlap.
 */
#include "engine/Http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/Log.h"

namespace eng {

namespace {
// libcurl and the TLS stack behind it cost several megabytes of memory just by being linked, and a
// normal game never downloads: the library is loaded on the first request.
struct Curl {
    // The pointers below may be called only when this is true; after a failed load some or all are
    // null.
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
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

const Curl& curl() {
    // A static local, so loading is tried once per process: a failure is remembered and not
    // retried, and the library stays loaded to the end.
    static const Curl c = [] {
        Curl api{};
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            log(std::string("HTTP unavailable: ") + dlerror());
            return api;
        }
        auto bind = [&](auto& fn, const char* name) {
            // `decltype(fn)` is a reference to the pointer, so the reference is stripped to get
            // the type that dlsym's `void*` is cast to.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        api.ok =
            bind(api.global_init, "curl_global_init") && bind(api.multi_init, "curl_multi_init") &&
            bind(api.multi_cleanup, "curl_multi_cleanup") &&
            bind(api.multi_add_handle, "curl_multi_add_handle") &&
            bind(api.multi_remove_handle, "curl_multi_remove_handle") &&
            bind(api.multi_perform, "curl_multi_perform") &&
            bind(api.multi_info_read, "curl_multi_info_read") && bind(api.easy_init, "curl_easy_init") &&
            bind(api.easy_cleanup, "curl_easy_cleanup") && bind(api.easy_setopt, "curl_easy_setopt") &&
            bind(api.easy_getinfo, "curl_easy_getinfo") && bind(api.easy_strerror, "curl_easy_strerror") &&
            bind(api.slist_append, "curl_slist_append") && bind(api.slist_free_all, "curl_slist_free_all");
        // The global init must come before other curl calls; inside the static's initialiser it
        // runs once, before `curl()` returns to anyone.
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
    // `start` fills this by position, so the order of the fields matters.
    struct Request {
        CURL* easy;
        curl_slist* headers = nullptr;
        std::string body;
        std::string retryAfter;
        size_t limit;
        // Tells `poll` that the size limit ended the transfer, which curl itself reports only as a
        // write error.
        bool tooLarge = false;
        Answer answer;
        int id = 0;
    };
    // Owning raw pointers: curl holds each record's address until `release`, so a record must not
    // move.
    std::vector<Request*> requests;
};

namespace {
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Http::Impl::Request*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never outgrows the limit: at 1048576, a body of
    // 1048000 refuses a chunk of 1000 but takes one of 576.
    if (r->body.size() + n > r->limit) {
        r->tooLarge = true;
        return 0;  // aborts the transfer
    }
    r->body.append(data, n);
    return n;
}

// Curl passes one header line at a time, status lines included, without a terminating NUL. Each
// path returns `n`, as any other value would fail the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Http::Impl::Request*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) r->retryAfter.clear();  // a new answer (after a redirect)
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return n;
    std::string name = line.substr(0, colon);
    // Header names ignore case. The cast through `unsigned char` matters, since `tolower` is
    // undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (name != "retry-after") return n;
    const size_t from = line.find_first_not_of(" \t", colon + 1);
    const size_t to = line.find_last_not_of(" \t\r\n");
    // For "Retry-After: 120\r\n" the colon is at 11, `from` is 13 and `to` 15, which gives "120".
    // With a blank value `to` stops at the colon, before `from`, and the result is empty.
    r->retryAfter = from == std::string::npos || to < from ? "" : line.substr(from, to - from + 1);
    return n;
}

// The handle must be off the multi handle by now. The header list is freed after the easy handle,
// which uses it without a copy.
void release(Http::Impl::Request* r) {
    curl().easy_cleanup(r->easy);
    if (r->headers) curl().slist_free_all(r->headers);
    delete r;
}
}  // namespace

Http::Http() : impl_(std::make_unique<Impl>()) {}

// Unfinished requests are dropped without an answer. Their handles leave the multi handle before
// it is cleaned up.
Http::~Http() {
    for (auto* r : impl_->requests) {
        curl().multi_remove_handle(impl_->multi, r->easy);
        release(r);
    }
    if (impl_->multi) curl().multi_cleanup(impl_->multi);
}

void Http::start(const Request& request, Answer answer, int id) {
    const Curl& c = curl();
    if (c.ok && !impl_->multi) impl_->multi = c.multi_init();
    CURL* easy = impl_->multi ? c.easy_init() : nullptr;
    // Without the library or a handle the answer runs right here, before `send` returns the id.
    if (!easy) {
        if (answer) answer(Response{0, "", "HTTP unavailable", ""});
        return;
    }
    auto* r = new Impl::Request{easy,  nullptr,           {}, {}, request.limit ? request.limit : maxBytes,
                                false, std::move(answer), id};
    // 0 is kept and means no time limit to curl; 2.5 becomes 2500 ms.
    const double timeout = request.timeout >= 0 ? request.timeout : timeoutSeconds;
    c.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    c.easy_setopt(easy, CURLOPT_WRITEDATA, r);
    c.easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    c.easy_setopt(easy, CURLOPT_HEADERDATA, r);
    c.easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeout * 1000));
    c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The way back from a finished handle to its record in `poll`.
    c.easy_setopt(easy, CURLOPT_PRIVATE, r);
    const bool plainGet = request.method == "GET" && request.headers.empty() && request.body.empty();
    if (plainGet) {
        // Only a plain download follows redirects: a request that carries a token or a body goes to
        // the address it was given and nowhere else.
        c.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        c.easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
        c.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    // Curl copies the string, so the temporary may die; the returned list head must be stored each
    // time.
    for (const auto& [name, value] : request.headers)
        r->headers = c.slist_append(r->headers, (name + ": " + value).c_str());
    if (!request.body.empty() || request.method == "POST") {
        // No "Expect: 100-continue": it would hold every body over a kilobyte for a second.
        r->headers = c.slist_append(r->headers, "Expect:");
        // The size goes first: the next call copies that many bytes at once, and without it would
        // stop at the first NUL.
        c.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        c.easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.data());
    }
    // A PUT with a body is set up as a POST above, and only the method's name is replaced here.
    if (request.method != "GET" && request.method != "POST")
        c.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (r->headers) c.easy_setopt(easy, CURLOPT_HTTPHEADER, r->headers);
    c.multi_add_handle(impl_->multi, easy);
    impl_->requests.push_back(r);
}

void Http::cancel(int id) {
    auto it = std::find_if(impl_->requests.begin(), impl_->requests.end(),
                           [&](const Impl::Request* r) { return r->id == id; });
    // An unknown or already answered id is ignored.
    if (it == impl_->requests.end()) return;
    Impl::Request* r = *it;
    curl().multi_remove_handle(impl_->multi, r->easy);
    impl_->requests.erase(it);
    release(r);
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
        Response response;
        // Tested before curl's result, so the size limit gets its own message. Both error cases
        // leave the status at 0, while a 404 is a completed transfer and arrives with its status
        // and body.
        if (r->tooLarge) {
            response.error = "response larger than " + std::to_string(r->limit) + " bytes";
        } else if (msg->data.result != CURLE_OK) {
            response.error = c.easy_strerror(msg->data.result);
        } else {
            response.status = int(status);
            response.body = std::move(r->body);
            response.retryAfter = std::move(r->retryAfter);
        }
        // Removing the handle invalidates `msg`, so it is not read from here on.
        c.multi_remove_handle(impl_->multi, r->easy);
        std::erase(impl_->requests, r);
        Answer answer = std::move(r->answer);
        release(r);
        // The record is gone already, so the answer may start or cancel requests. It must not
        // destroy this Http, as the loop goes on with `impl_`.
        if (answer) answer(response);
    }
}

}  // namespace eng
