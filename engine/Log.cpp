/*
 * Sends each log line to one place: the innermost live capture, else the installed sink, else
 * stderr.
 */
#include "engine/Log.h"

#include <cstdio>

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
}  // namespace

void log(const std::string& line) {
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
    sink() = std::move(s);
}

// Captures form a stack through `previous_`, so they must end in the reverse order of their
// creation; only the innermost one receives a line.
LogCapture::LogCapture() : previous_(capture()) {
    capture() = this;
}
LogCapture::~LogCapture() {
    capture() = previous_;
}

bool LogCapture::contains(const std::string& part) const {
    for (const auto& l : lines_) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace eng
