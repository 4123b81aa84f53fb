#pragma once
// A service on a database of its own, called without a network: requests in, JSON answers out, on a
// clock the test sets.
#include <gtest/gtest.h>

#include <atomic>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The tests' PostgreSQL cluster (tests/server/postgres.sh), when the run has one: its address.
inline std::optional<std::string> postgresUrl() {
    const char* file = std::getenv("OCTO_PG_URL_FILE");
    if (!file) return std::nullopt;
    std::ifstream in(file);
    std::string url;
    if (!std::getline(in, url) || url.empty()) return std::nullopt;
    return url;
}

// A database of one test's own on the cluster, dropped after it.
class PostgresDatabase {
public:
    explicit PostgresDatabase(const std::string& cluster) : cluster_(cluster), name_("t_" + rules::newId()) {
        admin("CREATE DATABASE " + name_);
    }
    ~PostgresDatabase() { admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"); }
    std::string url() const { return cluster_.substr(0, cluster_.rfind('/') + 1) + name_; }

private:
    // The name is made here of hex digits only: it is safe in the statement's text.
    void admin(const std::string& sql) {
        PGconn* c = PQconnectdb(cluster_.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) ADD_FAILURE() << sql << ": " << PQerrorMessage(c);
        PQfinish(c);
    }
    std::string cluster_, name_;
};

class ServiceFixture : public ::testing::Test {
protected:
    // The database: SQLite in the test's folder, or one of the tests' PostgreSQL cluster.
    std::string backend = "sqlite";
    std::string database() {
        if (backend == "sqlite") return "sqlite:" + dir.path() + "/scores.db";
        pg = std::make_unique<PostgresDatabase>(*postgresUrl());
        return pg->url();
    }

    void SetUp() override {
        if (backend == "postgresql" && !postgresUrl()) GTEST_SKIP() << "no PostgreSQL cluster in this run";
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

    void TearDown() override {
        service.reset();
        store.reset();
        pg.reset();
    }

    TempDir dir;
    std::unique_ptr<PostgresDatabase> pg;
    double rate = 1e6, burst = 1e6;
    std::atomic<int64_t> now{kSaturday};
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Service> service;
};

}  // namespace servertest
