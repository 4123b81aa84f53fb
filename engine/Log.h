#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Plain diagnostic lines. The backend routes them to the platform log (stderr here, logcat on a phone).
void log(const std::string& line);
using LogSink = std::function<void(const std::string&)>;
void setLogSink(LogSink sink);

// Collects the log lines written while it lives, and keeps them off the real log (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& part) const;

private:
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace eng
