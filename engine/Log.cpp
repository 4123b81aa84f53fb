#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
LogCapture*& capture() {
    static LogCapture* c = nullptr;
    return c;
}
// A start reads its files on threads beside SDL's start, and they log too: one line at a time.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
}  // namespace

void log(const std::string& line) {
    std::lock_guard<std::mutex> g(lock());
    if (LogCapture* c = capture()) {
        const_cast<std::vector<std::string>&>(c->lines()).push_back(line);
        return;
    }
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(LogSink s) {
    std::lock_guard<std::mutex> g(lock());
    sink() = std::move(s);
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> g(lock());
    previous_ = capture();
    capture() = this;
}
LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> g(lock());
    capture() = previous_;
}

bool LogCapture::contains(const std::string& part) const {
    for (const auto& l : lines_) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace eng
