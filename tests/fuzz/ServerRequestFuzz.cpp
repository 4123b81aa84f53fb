// A request to the games service as anyone may send it: method, target, Authorization and body, each
// read by the service (a game record's body by the record reader), on a database in memory. Any input
// gets an answer in the API's form (a JSON object, an "error" with every 4xx) and never a 500, which
// would be a fault the service did not foresee. The input is the method, the target and the
// Authorization on a line each, then the body; "T" as the Authorization, or "P" in the target, stand
// for a player's real token and id, so the signed-in paths are reached.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/Service.h"

namespace {

struct Setup {
    std::unique_ptr<server::Store> store = server::openStore("sqlite::memory:");
    server::Service service{*store, [] {
                                server::Options o;
                                o.maps = OCTO_MAPS_DIR;
                                o.rate = o.burst = 1e9;
                                return o;
                            }()};
    std::string token, id;
    Setup() {
        const auto made = nlohmann::json::parse(
            service.handle({"POST", "/v1/players", "", R"({"name":"Ann"})", "127.0.0.1"}).body);
        token = made["token"];
        id = made["id"];
    }
};

std::string line(const std::string& input, size_t& at) {
    const size_t end = std::min(input.find('\n', at), input.size());
    std::string out = input.substr(at, end - at);
    at = std::min(end + 1, input.size());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    server::Request r;
    r.method = line(input, at);
    r.target = line(input, at);
    if (const size_t p = r.target.find("/P/"); p != std::string::npos) r.target.replace(p + 1, 1, setup.id);
    r.authorization = line(input, at);
    if (r.authorization == "T") r.authorization = "Bearer " + setup.token;
    r.body = input.substr(at);
    r.address = "127.0.0.1";
    const server::Response out = setup.service.handle(r);
    if (out.status < 200 || out.status > 599 || out.status == 500) std::abort();
    const nlohmann::json body = nlohmann::json::parse(out.body, nullptr, false);
    if (!body.is_object()) std::abort();
    if (out.status >= 400 && !body.contains("error")) std::abort();
    // A token rotated by the input is the one the next input signs in with.
    if (out.status == 200 && body.contains("token")) setup.token = body["token"];
    return 0;
}
