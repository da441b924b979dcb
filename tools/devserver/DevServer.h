// The development server: the operator's services on 127.0.0.1 for demos and end-to-end tests.
//
//   GET  /getconfig/pubvendors   the EEA status: {"is_request_in_eea_or_unknown": <--eea>}
//   GET  /RemoteConfig.json      the remote-configuration document (string values: "Key",
//                                "testMap", "SelfGamesConfig" with the self-ads catalogue)
//   POST /Haldo/HaldoWL          the cross-promotion service: checks the request's eight members,
//                                answers {"rc", "msg", "data"} with the XML catalogue
//   GET  /pictures/<name>        promotion pictures of both catalogues (".jpg" names are encoded
//                                from the ".png" of the same stem)
//   POST /analytics/upload       stores each body as <store>/upload-<n>.json
//   POST /admin/bump             raises the self-ads catalogue's version (also SIGUSR1)
//   GET  /admin/state            counters, as JSON
//   GET  /<file>                 with --site: the browser build's page (scripts/web.sh)
//   GET  /settings.json          with --site: the game's settings pointing at this server (what
//                                --settings writes), which the page reads at start
//
// Every answer carries the CORS headers a page on a loopback origin (or one named with
// --cors-origin) needs to read it, and OPTIONS answers the preflight of the game's POSTs.
//
// A fault mode (--fault) replaces the answers of every path, or of those under --fault-path,
// except /admin: refuse (nothing listens; under a path: a redirect to a closed port), 404, 500,
// slow (answers after --slow-seconds), truncated (half the declared body, then the connection
// closes), garbage (random bytes), oversized (--oversize-mib of filler).
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace devserver {

struct Config {
    int port = 0;  // 0: the system picks
    bool eea = false;
    std::string fault;      // "" or one of the modes
    std::string faultPath;  // "" : every path
    double slowSeconds = 40;
    int oversizeMiB = 16;
    bool rcAsString = false;
    bool wlFull = true;  // the WL catalogue holds its full-screen promotion
    int wlVersion = 3;
    int selfAdsVersion = 2;
    std::string sign;  // the catalogue's signature value (random per run when empty)
    std::filesystem::path pictures;
    std::filesystem::path store;           // where analytics uploads go
    std::filesystem::path site;            // a folder served at "/" (the web build); empty: none
    std::vector<std::string> corsOrigins;  // origins allowed besides the loopback ones
};

class DevServer {
  public:
    explicit DevServer(Config config);

    // Binds 127.0.0.1; false when no port could be had. Then port() is known.
    bool Bind();
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Serves until Stop (blocking). With the fault "refuse" nothing listens: waits for Stop.
    void Run();
    void Stop();
    void BumpSelfAds();

    // The documents served, from the current state.
    std::string WLCatalogue() const;
    std::string SelfAdsCatalogue() const;
    nlohmann::json RemoteConfig() const;
    // The game's settings.json that points every service at this server.
    nlohmann::json GameSettings() const;
    // What is wrong with a cross-promotion request body; "" when it is right.
    static std::string CheckWLRequest(const std::string& body);
    // Whether a page from `origin` may read the answers: http(s) on 127.0.0.1, [::1] or
    // localhost at any port, or one of `extra` exactly.
    static bool AllowedOrigin(const std::string& origin, const std::vector<std::string>& extra);

  private:
    bool Faulted(const httplib::Request& req, httplib::Response& res);
    void Routes();
    void Cors();

    Config config_;
    httplib::Server server_;
    int port_ = 0;
    int listenSocket_ = -1;
    std::atomic<int> selfAdsVersion_;
    std::atomic<int> wlRequests_{0}, uploads_{0};
    std::atomic<bool> stopping_{false};
    std::mutex storeMutex_;
};

}  // namespace devserver
