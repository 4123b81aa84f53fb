#include "engine/Http.h"

#include <curl/curl.h>

#include <vector>

#include "engine/Log.h"

namespace eng {

struct Http::Impl {
    CURLM* multi = nullptr;
    struct Request {
        CURL* easy;
        std::string body;
        size_t limit;
        bool tooLarge = false;
        Done done;
    };
    std::vector<Request*> requests;
};

namespace {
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

Http::~Http() {
    for (auto* r : impl_->requests) {
        curl_multi_remove_handle(impl_->multi, r->easy);
        curl_easy_cleanup(r->easy);
        delete r;
    }
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void Http::get(const std::string& url, Done done) {
    if (!impl_->multi) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        impl_->multi = curl_multi_init();
    }
    auto* r = new Impl::Request{curl_easy_init(), {}, maxBytes, false, std::move(done)};
    curl_easy_setopt(r->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(r->easy, CURLOPT_WRITEDATA, r);
    curl_easy_setopt(r->easy, CURLOPT_TIMEOUT_MS, long(timeoutSeconds * 1000));
    curl_easy_setopt(r->easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(r->easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(r->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(r->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(r->easy, CURLOPT_PRIVATE, r);
    curl_multi_add_handle(impl_->multi, r->easy);
    impl_->requests.push_back(r);
}

int Http::pending() const { return int(impl_->requests.size()); }

void Http::poll() {
    if (!impl_->multi || impl_->requests.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Impl::Request* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
        long status = 0;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (r->tooLarge) {
            error = "response larger than " + std::to_string(r->limit) + " bytes";
        } else if (msg->data.result != CURLE_OK) {
            error = curl_easy_strerror(msg->data.result);
        } else if (status >= 400) {
            error = "HTTP " + std::to_string(status);
        }
        curl_multi_remove_handle(impl_->multi, r->easy);
        curl_easy_cleanup(r->easy);
        std::erase(impl_->requests, r);
        Done done = std::move(r->done);
        std::string body = std::move(r->body);
        delete r;
        if (done) done(error, error.empty() ? body : std::string());
    }
}

}  // namespace eng
