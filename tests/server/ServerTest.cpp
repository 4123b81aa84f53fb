// The server over loopback: the HTTP layer's own limits answer in the API's form, the log keeps no
// secret, and under a stream of submissions every one answered 200 is there once, whatever is killed
// (the server, one of two on PostgreSQL) or restarted (PostgreSQL itself).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/server/Fixture.h"
#include "tests/server/ServerProcess.h"

namespace servertest {
namespace {

const rules::Record& game() {
    static const rules::Record r = playedRecord(5, 30);
    return r;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Client {
    std::string token, id;
};

Client newPlayer(httplib::Client& http, const std::string& name) {
    auto r = http.Post("/v1/players", Json{{"name", name}}.dump(), "application/json");
    if (!r || r->status != 201) return {};
    const Json j = Json::parse(r->body);
    return {j["token"], j["id"]};
}

httplib::Headers bearer(const Client& c) {
    return {{"Authorization", "Bearer " + c.token}};
}

TEST(Server, TheHttpLayersOwnRefusalsAnswerInTheApisFormAndTheLogKeepsNoToken) {
    TempDir dir;
    const std::string log = dir.path() + "/server.log";
    ServerProcess server({"--db", "sqlite:" + dir.path() + "/scores.db", "--rate", "2"}, log);
    ASSERT_GT(server.port(), 0);
    httplib::Client http = server.client();
    const Client ann = newPlayer(http, "Ann");
    ASSERT_FALSE(ann.token.empty());

    auto big = http.Post("/v1/scores", bearer(ann), std::string(server::Service::kMaxBody + 1, 'x'), "text/plain");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_TRUE(Json::parse(big->body, nullptr, false).contains("error")) << big->body;

    auto wrong = http.Delete("/v1/health");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 405);
    EXPECT_EQ(wrong->get_header_value("Allow"), "GET");

    // A burst of 8 for 2 a second: the rest wait.
    int limited = 0;
    std::string retryAfter;
    for (int i = 0; i < 12; ++i) {
        auto r = http.Get("/v1/players/me", bearer(ann));
        ASSERT_TRUE(r);
        if (r->status == 429) {
            ++limited;
            retryAfter = r->get_header_value("Retry-After");
        }
    }
    EXPECT_GE(limited, 2);
    EXPECT_EQ(retryAfter, "1");

    server.kill(SIGTERM);
    const std::string logged = readAll(log);
    EXPECT_NE(logged.find("POST /v1/players 201"), std::string::npos) << logged;
    EXPECT_EQ(logged.find(ann.token), std::string::npos);
}

// Submitters sending records (each with an id of its own) to the servers in turn until told to stop;
// a submission not answered 200 is sent again, to the next server, as a client does after a lost
// answer.
struct Stream {
    std::vector<int> ports;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> answered;  // ids answered 200
    std::atomic<int> refused{0};        // answers that were neither 200 nor a failure to connect nor 503

    void run(const Client& who, int index) {
        size_t server = size_t(index) % ports.size();
        for (int n = 0; !stop; ++n) {
            rules::Record r = game();
            r.id = rules::newId();
            for (int tries = 0; tries < 200 && !stop; ++tries) {
                httplib::Client http("127.0.0.1", ports[server]);
                http.set_connection_timeout(1);
                http.set_read_timeout(5);
                auto a = http.Post("/v1/scores", bearer(who), r.text(), "text/plain");
                if (a && a->status == 200) {
                    std::lock_guard lock(mutex);
                    answered.push_back(r.id);
                    break;
                }
                if (a && a->status != 503) ++refused;
                server = (server + 1) % ports.size();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
};

// Every answered record is stored once: sent again, it is a duplicate at the same score; and the
// board holds one entry per player.
void expectEachAnsweredOnce(httplib::Client& http, const std::vector<Client>& players, const Stream& s) {
    ASSERT_GT(s.answered.size(), 10u);
    EXPECT_EQ(s.refused, 0);
    EXPECT_EQ(std::set<std::string>(s.answered.begin(), s.answered.end()).size(), s.answered.size());
    for (size_t i = 0; i < s.answered.size(); ++i) {
        rules::Record r = game();
        r.id = s.answered[i];
        auto a = http.Post("/v1/scores", bearer(players[0]), r.text(), "text/plain");
        ASSERT_TRUE(a);
        // Each was sent by one of the players; the first one's come back as theirs, the others' as
        // another player's.
        EXPECT_TRUE(a->status == 200 || a->status == 409) << a->status << " " << a->body;
        if (a->status == 200) {
            EXPECT_EQ(Json::parse(a->body)["duplicate"], true) << r.id;
        }
    }
    auto top = http.Get("/v1/boards/classic?limit=100");
    ASSERT_TRUE(top);
    EXPECT_EQ(Json::parse(top->body)["entries"].size(), players.size());
}

std::vector<Client> players(httplib::Client& http, int n) {
    std::vector<Client> out;
    for (int i = 0; i < n; ++i) out.push_back(newPlayer(http, "P" + std::to_string(i)));
    return out;
}

void streamWhile(Stream& s, const std::vector<Client>& who, const std::function<void()>& meanwhile) {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < who.size(); ++i) threads.emplace_back([&, i] { s.run(who[i], int(i)); });
    meanwhile();
    s.stop = true;
    for (std::thread& t : threads) t.join();
}

void waitForAnswers(const Stream& s, size_t n) {
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(const_cast<std::mutex&>(s.mutex));
            if (s.answered.size() >= n) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(ServerFaults, KilledMidStreamAndStartedAgainTheServerKeepsEveryAnsweredSubmissionOnce) {
    TempDir dir;
    const std::vector<std::string> options = {"--db", "sqlite:" + dir.path() + "/scores.db", "--rate", "100000"};
    auto server = std::make_unique<ServerProcess>(options, dir.path() + "/server.log");
    ASSERT_GT(server->port(), 0);
    httplib::Client first = server->client();
    const std::vector<Client> who = players(first, 4);
    Stream s;
    s.ports = {server->port()};
    streamWhile(s, who, [&] {
        waitForAnswers(s, 100);
        const int port = server->port();
        server->kill(SIGKILL);
        // On the same port, where the submitters look.
        server = std::make_unique<ServerProcess>(options, dir.path() + "/server.log", port);
        ASSERT_EQ(server->port(), port);
        waitForAnswers(s, 200);
    });
    httplib::Client http = server->client();
    expectEachAnsweredOnce(http, who, s);
}

TEST(ServerFaults, OfTwoServersOnOnePostgresOneIsKilledMidStreamAndTheOtherKeepsEveryAnsweredSubmissionOnce) {
    const std::optional<std::string> cluster = postgresUrl();
    if (!cluster) GTEST_SKIP() << "no PostgreSQL cluster in this run";
    TempDir dir;
    PostgresDatabase db(*cluster);
    const std::vector<std::string> options = {"--db", db.url(), "--rate", "100000"};
    auto a = std::make_unique<ServerProcess>(options, dir.path() + "/a.log");
    ServerProcess b(options, dir.path() + "/b.log");
    ASSERT_GT(a->port(), 0);
    ASSERT_GT(b.port(), 0);
    httplib::Client http = b.client();
    const std::vector<Client> who = players(http, 6);
    Stream s;
    s.ports = {a->port(), b.port()};
    streamWhile(s, who, [&] {
        waitForAnswers(s, 100);
        a->kill(SIGKILL);
        waitForAnswers(s, 200);
    });
    expectEachAnsweredOnce(http, who, s);
}

TEST(ServerFaults, PostgresRestartedUnderLoadTheServerRecoversWithoutARestartOfItsOwn) {
    if (!postgresUrl()) GTEST_SKIP() << "no PostgreSQL cluster in this run";
    // A cluster of this test's own, as the others' tests run on the shared one meanwhile.
    TempDir dir;
    const std::string script = OCTO_PG_SCRIPT, cluster = dir.path() + "/postgres";
    ASSERT_EQ(std::system((script + " start " + cluster).c_str()), 0);
    struct Stop {
        std::string command;
        ~Stop() { (void)std::system(command.c_str()); }
    } stop{script + " stop " + cluster};
    std::ifstream in(cluster + "/url");
    std::string url;
    std::getline(in, url);
    // Fewer connections than clients: each cut connection must give its place back, or the server's
    // requests would wait for a connection forever.
    ServerProcess server({"--db", url, "--rate", "100000", "--connections", "2"}, dir.path() + "/server.log");
    ASSERT_GT(server.port(), 0);
    httplib::Client http = server.client();
    const std::vector<Client> who = players(http, 4);
    Stream s;
    s.ports = {server.port()};
    size_t beforeRestart = 0;
    streamWhile(s, who, [&] {
        waitForAnswers(s, 100);
        // An immediate stop is a crash to the database's clients: every connection is cut.
        ASSERT_EQ(std::system((script + " restart " + cluster).c_str()), 0);
        {
            std::lock_guard lock(s.mutex);
            beforeRestart = s.answered.size();
        }
        waitForAnswers(s, beforeRestart + 100);
    });
    EXPECT_GE(s.answered.size(), beforeRestart + 100) << "the server answers again after the restart";
    expectEachAnsweredOnce(http, who, s);
}

}  // namespace
}  // namespace servertest
