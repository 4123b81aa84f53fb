#pragma once
// A service on a database of its own, called without a network: requests in, JSON answers out, on a
// clock the test sets.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "server/Service.h"
#include "tests/server/Games.h"

namespace servertest {

using Json = nlohmann::json;

// A folder removed with its owner.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() / ("octo-server-" + rules::newId());
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct Answer {
    int status = 0;
    Json body;
    int retryAfter = 0;
    std::string allow;
};

// Saturday 2 January 2027, 12:00 UTC, in microseconds.
inline constexpr int64_t kSaturday = 1798891200LL * 1000000;
inline constexpr int64_t kDay = 86400LL * 1000000;

class ServiceFixture : public ::testing::Test {
protected:
    // The database: SQLite in the test's folder unless a test names another.
    virtual std::string database() { return "sqlite:" + dir.path() + "/scores.db"; }

    void SetUp() override {
        store = server::openStore(database());
        server::Options o;
        o.maps = mapsDir();
        o.rate = rate;
        o.burst = burst;
        o.now = [this] { return now.load(); };
        service = std::make_unique<server::Service>(*store, o);
    }

    Answer call(const std::string& method, const std::string& target, const std::string& body = "",
                const std::string& token = "", const std::string& address = "127.0.0.1") {
        const server::Response r =
            service->handle({method, target, token.empty() ? "" : "Bearer " + token, body, address});
        Answer a{r.status, Json::parse(r.body, nullptr, false), r.retryAfter, r.allow};
        EXPECT_TRUE(a.body.is_object()) << method << " " << target << ": " << r.body;
        return a;
    }

    struct Made {
        std::string id, token;
    };
    Made player(const std::string& name) {
        const Answer a = call("POST", "/v1/players", Json{{"name", name}}.dump());
        EXPECT_EQ(a.status, 201) << a.body;
        return {a.body.value("id", ""), a.body.value("token", "")};
    }

    Answer submit(const Made& p, const rules::Record& r) { return call("POST", "/v1/scores", r.text(), p.token); }

    TempDir dir;
    double rate = 1e6, burst = 1e6;
    std::atomic<int64_t> now{kSaturday};
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Service> service;
};

}  // namespace servertest
