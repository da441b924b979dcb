#include "tools/devserver/DevServer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/Json.h"
#include "engine/render/Texture.h"

namespace devserver {

namespace {

// A loopback port where nothing listens: bound by the system, then closed.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks the system to pick a free one; getsockname then tells which
    // it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Returned when the socket, the bind or the name lookup fails.
    int port = 9;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// Accepts a single file name, so that joining it to a folder stays directly inside that folder.
// The cast to unsigned char keeps UTF-8 bytes from 0x80 up from turning negative and being refused
// as control characters.
bool PlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The cells are put into the XML unescaped, so they must not hold characters such as & or <.
const char* kWLGames[][4] = {
    // name, package or address, picture, full-screen (also shown in play: "1", and "P")
    {"Orchard Dash", "com.tallowby.orchard.dash", "wl_orchard_dash.png", "0"},
    {"Puddle Hop", "com.tallowby.puddle.hop", "wl_puddle_hop.png", "P"},
    {"Kite Harbor", "https://tallowby.example/kite-harbor", "wl_kite_harbor.png", "0"},
    {"Lantern Keep", "com.tallowby.lantern.keep", "wl_lantern_keep_full.png", "1"},
};

// Name, package and picture stem. The order matters: SelfAdsCatalogue pairs the rows with its
// weights by position.
const char* kSelfGames[][3] = {
    {"Orchard Dash", "com.tallowby.orchard.dash", "orchard_dash"},
    {"Lantern Keep", "com.tallowby.lantern.keep", "lantern_keep"},
    {"Puddle Hop", "com.tallowby.puddle.hop", "puddle_hop"},
    {"Kite Harbor", "com.tallowby.kite.harbor", "kite_harbor"},
};

std::string RandomHex(std::size_t digits) {
    std::random_device rd;
    std::string out;
    for (std::size_t i = 0; i < digits; ++i)
        out += "0123456789abcdef"[rd() % 16];
    return out;
}

}  // namespace

DevServer::DevServer(Config config)
    : config_(std::move(config)), selfAdsVersion_(config_.selfAdsVersion) {
    if (config_.sign.empty()) config_.sign = RandomHex(40);
    server_.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(16).release(); };
    server_.set_keep_alive_max_count(1);
    server_.set_payload_max_length(std::size_t{4} << 20);
    server_.set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    Routes();
    Cors();
}

bool DevServer::AllowedOrigin(const std::string& origin, const std::vector<std::string>& extra) {
    for (const std::string& o : extra)
        if (o == origin) return true;
    std::string rest;
    if (origin.starts_with("http://"))
        rest = origin.substr(7);
    else if (origin.starts_with("https://"))
        rest = origin.substr(8);
    else
        return false;
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        const std::string h = host;
        if (!rest.starts_with(h)) continue;
        std::string port = rest.substr(h.size());
        if (port.empty()) return true;
        if (port[0] != ':' || port.size() < 2 || port.size() > 6) return false;
        for (std::size_t i = 1; i < port.size(); ++i)
            if (port[i] < '0' || port[i] > '9') return false;
        return true;
    }
    return false;
}

void DevServer::Cors() {
    // A page served from another origin (the web build on its own static server, a portal's
    // iframe) reads these answers only with the headers below. The origin is echoed, never "*",
    // so that an arbitrary site the developer visits cannot read or drive this server.
    server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string origin = req.get_header_value("Origin");
        res.set_header("Vary", "Origin");
        if (origin.empty() || !AllowedOrigin(origin, config_.corsOrigins)) return;
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Expose-Headers", "Content-Length, Date, ETag");
        if (req.method == "OPTIONS") {
            res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            res.set_header("Access-Control-Allow-Headers",
                           "Content-Type, Accept, Accept-Language, Cache-Control");
            res.set_header("Access-Control-Max-Age", "600");
        }
    });
    // The preflight of a POST with a JSON body; its headers come from the handler above.
    server_.Options(".*",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    if (!config_.site.empty()) {
        server_.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        server_.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
        server_.set_mount_point("/", config_.site.string());
        // A settings.json in the folder wins (files are looked up before the routes).
        server_.Get("/settings.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(GameSettings().dump(2), "application/json");
        });
    }
}

bool DevServer::Bind() {
    if (config_.fault == "refuse" && config_.faultPath.empty()) {
        // Nothing may listen: take a port the system hands out and leave it closed.
        port_ = config_.port > 0 ? config_.port : ClosedPort();
        return true;
    }
    if (config_.port > 0) {
        if (!server_.bind_to_port("127.0.0.1", config_.port)) return false;
        port_ = config_.port;
    } else {
        port_ = server_.bind_to_any_port("127.0.0.1");
    }
    // The library listens with a backlog of 5; the game opens a dozen connections at once at
    // start, and on a busy machine the ones past the backlog lose their SYN and connect a second
    // later, past the clients' short test time-outs. Listening again only raises the backlog.
    if (port_ > 0 && listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    return port_ > 0;
}

void DevServer::Run() {
    if (config_.fault == "refuse" && config_.faultPath.empty()) {
        // There is no socket to wait on in this mode, so the flag is polled; Run returns within
        // about 100 ms of Stop.
        while (!stopping_)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    server_.listen_after_bind();
}

void DevServer::Stop() {
    // Set before anything else, as it also ends the waits of slow handlers, which would otherwise
    // hold up the shutdown for their full delay.
    stopping_ = true;
    // httplib 0.11 ignores a stop before it is running.
    if (config_.fault == "refuse" && config_.faultPath.empty()) return;
    // Waits at most 100 times 10 ms, about one second, for Run to reach its listening loop.
    for (int i = 0; i < 100 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server_.stop();
}

void DevServer::BumpSelfAds() {
    // Keeps the result of this increment, so two bumps at once print different numbers. Later
    // catalogues carry the new version.
    int v = ++selfAdsVersion_;
    std::printf("devserver: self-ads catalogue version %d\n", v);
    std::fflush(stdout);
}

std::string DevServer::WLCatalogue() const {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<game>\n"
      << "  <id>" << config_.wlVersion << "</id>\n"
      << "  <admobbannerid>sandbox-pub~4817203956/3000000001</admobbannerid>\n"
      << "  <admobfullid>sandbox-pub~4817203956/3000000002</admobfullid>\n"
      << "  <unityid>1000002</unityid>\n"
      << "  <chartboostappid>5f0c1e2d3b4a596877665544</chartboostappid>\n"
      << "  <chartboostappsign>" << config_.sign << "</chartboostappsign>\n"
      << "  <MenuShowPos>25,25</MenuShowPos>\n"
      << "  <StoreShowPos>25,25</StoreShowPos>\n"
      << "  <PlayShowPos>0,410</PlayShowPos>\n"
      << "  <ExitShowPos>25,25</ExitShowPos>\n  <ads>\n";
    for (const auto& g : kWLGames) {
        // Without wlFull the full-screen row is left out, which leaves three of the four games.
        if (!config_.wlFull && std::string(g[3]) == "1") continue;
        std::string stem = g[2];
        stem = stem.substr(0, stem.size() - 4);
        // "0" gives adtype 0 and PlayShow false, "P" gives adtype 0 and PlayShow true, and "1"
        // gives adtype 1 and PlayShow true.
        const std::string kind = g[3];
        x << "    <ad>\n      <adtype>" << (kind == "1" ? "1" : "0") << "</adtype>\n      <name>"
          << g[0] << "</name>\n      <package>" << g[1] << "</package>\n      <img>" << base()
          << "/pictures/" << g[2] << "</img>\n      <filename>" << g[2]
          << "</filename>\n      <MenuShow>True</MenuShow>\n      <StoreShow>false</StoreShow>\n"
          << "      <PlayShow>" << (kind == "0" ? "false" : "true")
          << "</PlayShow>\n      <ExitShow>true</ExitShow>\n"
          << "      <showinterval>180</showinterval>\n      <showcount>2</showcount>\n    </ad>\n";
    }
    x << "  </ads>\n</game>\n";
    return x.str();
}

std::string DevServer::SelfAdsCatalogue() const {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GamesConfig>\n  <Version>"
      << selfAdsVersion_.load() << "</Version>\n  <Games>\n";
    // One weight per row of kSelfGames, 100 in total: the first game gets 30, the last 20. A
    // further game needs a further weight, or the index runs past the array.
    int weights[] = {30, 25, 25, 20};
    int i = 0;
    for (const auto& g : kSelfGames) {
        std::string stem = g[2];
        x << "    <Game>\n      <Name>" << g[0] << "</Name>\n      <Pacakge>" << g[1]
          << "</Pacakge>\n      <Icon>" << stem << "_icon.png</Icon>\n      <IconURL>" << base()
          << "/pictures/" << stem << "_icon.png</IconURL>\n      <Image>" << stem
          << "_image.jpg</Image>\n      <ImageURL>" << base() << "/pictures/" << stem
          << "_image.jpg</ImageURL>\n      <Weight>" << weights[i++] << "</Weight>\n    </Game>\n";
    }
    x << "  </Games>\n</GamesConfig>\n";
    return x.str();
}

// The values are all strings: testMap holds JSON as text and SelfGamesConfig the whole XML
// catalogue. It is built anew on each call, so a bump shows in the next fetch.
nlohmann::json DevServer::RemoteConfig() const {
    return {
        {"Key", "from the development server"},
        {"testMap", R"({"map":"meadow","level":3})"},
        {"SelfGamesConfig", SelfAdsCatalogue()},
    };
}

nlohmann::json DevServer::GameSettings() const {
    return {
        {"legacy_wl_server_url", base() + "/Haldo/HaldoWL"},
        {"remoteconfig_url", base() + "/RemoteConfig.json"},
        {"analytics_upload_url", base() + "/analytics/upload"},
        {"eu_query_url", base() + "/getconfig/pubvendors"},  // the EEA query
    };
}

// Returns an empty string for a valid request, else a message on the first rule it breaks, which
// the route sends back and prints.
std::string DevServer::CheckWLRequest(const std::string& body) {
    std::string error;
    std::optional<nlohmann::json> parsed = engine::ParseJson(body, "request", error);
    if (!parsed || !parsed->is_object()) return "the body is not a JSON object";
    const nlohmann::json& j = *parsed;
    // These must be JSON strings with exactly these values; the number 1 in place of "1" is
    // refused.
    const std::map<std::string, std::string> fixed = {
        {"ServerVersion", "1"}, {"AppVersion", "1"}, {"ApiLevel", "16"}, {"Platform", "Android"}};
    for (const auto& [name, value] : fixed) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_string() || *it != value) {
            std::string wrong = "\"" + name;
            wrong += "\" must be the string \"";
            wrong += value;
            wrong += "\"";
            return wrong;
        }
    }
    auto package = j.find("PackageName");
    if (package == j.end() || !package->is_string() || package->get<std::string>().empty())
        return "\"PackageName\" must be a non-empty string";
    auto language = j.find("Language");
    // The type is tested before the range, so 42 passes while 43, 4.0 and "4" do not.
    if (language == j.end() || !language->is_number_integer() || *language < 0 || *language > 42)
        return "\"Language\" must be a number from 0 to 42";
    auto version = j.find("AdsWLVersion");
    if (version == j.end() || !version->is_string()) return "\"AdsWLVersion\" must be a string";
    try {
        // stoi stops at the first character that is not a digit: "12a" gives used = 2 against a
        // length of 3 and is refused. Text without a number and values too large for int throw by
        // themselves and end in the same catch.
        std::size_t used = 0;
        std::stoi(version->get<std::string>(), &used);
        if (used != version->get<std::string>().size()) throw std::invalid_argument("rest");
    } catch (const std::exception&) {
        return "\"AdsWLVersion\" must hold a decimal integer";
    }
    auto test = j.find("Test");
    if (test == j.end() || !test->is_string() || (*test != "True" && *test != "False"))
        return "\"Test\" must be \"True\" or \"False\"";
    // Four fixed members and the four checked above are known to be present here, so another size
    // means there are extra ones.
    if (j.size() != 8) return "the request must have exactly eight members";
    return "";
}

// Returns true when the answer is already complete and the handler must not run.
bool DevServer::Faulted(const httplib::Request& req, httplib::Response& res) {
    // The admin paths are exempt, so state and bump still work while a fault is set.
    if (config_.fault.empty() || req.path.starts_with("/admin/")) return false;
    // faultPath is a prefix: "/pictures" hits each picture, and an empty one hits every path
    // outside /admin/.
    if (!config_.faultPath.empty() && !req.path.starts_with(config_.faultPath)) return false;
    const std::string& f = config_.fault;
    if (f == "refuse") {
        // A server that is listening cannot refuse a single path, so the client is sent to a
        // closed port and meets the refusal when it follows the redirect.
        res.set_redirect("http://127.0.0.1:" + std::to_string(ClosedPort()) + req.path);
        return true;
    }
    if (f == "404" || f == "500") {
        res.status = std::stoi(f);
        res.set_content("fault " + f + "\n", "text/plain");
        return true;
    }
    if (f == "slow") {
        // A slowSeconds of 1.5 becomes 1500 ms. The steady clock keeps the wait unaffected by
        // changes of the system time.
        auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long>(config_.slowSeconds * 1000));
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;  // then the normal answer, far too late
    }
    // The remaining fault kinds need a finished answer and are applied by finish in Routes.
    return false;
}

void DevServer::Routes() {
    // Faults that change a normal answer after it is made.
    auto finish = [this](const httplib::Request& req, httplib::Response& res) {
        if (config_.fault.empty() || req.path.starts_with("/admin/")) return;
        if (!config_.faultPath.empty() && !req.path.starts_with(config_.faultPath)) return;
        const std::string& f = config_.fault;
        if (f == "truncated") {
            // The provider runs after the handler has returned, so the body is moved into shared
            // storage that the lambda keeps alive.
            auto body = std::make_shared<std::string>(std::move(res.body));
            // A body of 100 bytes is declared as 100 and 50 are sent. The minimum of 2 keeps an
            // empty or one-byte body short of its declared length as well.
            std::size_t declared = std::max<std::size_t>(body->size(), 2);
            res.body.clear();
            res.set_content_provider(
                declared, "application/octet-stream",
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset > 0) return false;
                    sink.write(body->data(), body->size() / 2);
                    return false;  // the connection closes with half the body sent
                });
        } else if (f == "garbage") {
            // The fixed seed makes the junk the same on each run for the same length; at least 64
            // bytes are sent even when the answer was empty.
            std::mt19937 rng(7);
            std::string junk(std::max<std::size_t>(res.body.size(), 64), '\0');
            for (char& c : junk)
                c = static_cast<char>(rng() & 0xff);
            res.set_content(junk, "application/octet-stream");
        } else if (f == "oversized") {
            // Mebibytes to bytes: 3 becomes 3145728.
            const std::size_t total = static_cast<std::size_t>(config_.oversizeMiB) << 20;
            res.body.clear();
            res.set_content_provider(
                total, "application/octet-stream",
                [total](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    static const std::string chunk(std::size_t{64} * 1024, 'A');
                    // httplib calls again with a growing offset until total is reached; the last
                    // piece is cut to what remains. Sending one shared chunk repeatedly avoids
                    // holding the whole body in memory.
                    std::size_t n = std::min(chunk.size(), total - offset);
                    return sink.write(chunk.data(), n);
                });
        }
    };
    // Wraps a handler with both fault steps. When Faulted answers, the handler is skipped, so such
    // a request is neither counted nor stored; faults applied by finish come after those effects.
    auto route = [this, finish](auto handler) {
        return [this, finish, handler](const httplib::Request& req, httplib::Response& res) {
            if (Faulted(req, res)) return;
            handler(req, res);
            finish(req, res);
        };
    };

    server_.Get("/getconfig/pubvendors", route([this](const auto&, auto& res) {
                    nlohmann::json j = {{"is_request_in_eea_or_unknown", config_.eea}};
                    res.set_content(j.dump(), "application/json");
                }));
    server_.Get("/RemoteConfig.json", route([this](const auto&, auto& res) {
                    res.set_content(RemoteConfig().dump(2), "application/json");
                }));
    server_.Post("/Haldo/HaldoWL", route([this](const httplib::Request& req, auto& res) {
                     // Counted before the check, so malformed requests are included in the number
                     // /admin/state reports.
                     ++wlRequests_;
                     std::string wrong = CheckWLRequest(req.body);
                     nlohmann::json reply;
                     if (!wrong.empty()) {
                         // A bad request is still answered with HTTP status 200; only rc and msg
                         // tell the client that it failed.
                         reply = {{"rc", 1}, {"msg", "bad request: " + wrong}, {"data", ""}};
                     } else {
                         reply = {{"msg", "ok"}, {"data", WLCatalogue()}};
                         if (config_.rcAsString)
                             reply["rc"] = "0";
                         else
                             reply["rc"] = 0;
                     }
                     std::printf("devserver: WL request %s\n",
                                 wrong.empty() ? "ok" : wrong.c_str());
                     // Output to a pipe is buffered, so without the flush a reader would see the
                     // line late.
                     std::fflush(stdout);
                     res.set_content(reply.dump(), "application/json");
                 }));
    server_.Get(R"(/pictures/([^/]+))", route([this](const httplib::Request& req, auto& res) {
                    std::string name = req.matches[1];
                    if (!PlainName(name)) {
                        res.status = 404;
                        return;
                    }
                    std::filesystem::path file = config_.pictures / name;
                    std::error_code ec;
                    // With the error_code, a file that cannot be examined counts as absent instead
                    // of throwing.
                    if (std::filesystem::is_regular_file(file, ec)) {
                        bool png = name.ends_with(".png");
                        res.set_content(ReadAll(file), png ? "image/png" : "image/jpeg");
                        return;
                    }
                    if (name.ends_with(".jpg")) {
                        // A JPEG that is not on disk is made from the PNG of the same stem:
                        // "puddle_hop_image.jpg" loses four characters and becomes
                        // "puddle_hop_image.png". If that cannot be loaded either, the answer is
                        // 404.
                        auto png = config_.pictures / (name.substr(0, name.size() - 4) + ".png");
                        if (auto t = engine::Texture::FromFile(png)) {
                            std::vector<uint8_t> jpg = t->EncodeToJPG(88);
                            res.set_content(std::string(jpg.begin(), jpg.end()), "image/jpeg");
                            return;
                        }
                    }
                    res.status = 404;
                }));
    server_.Post("/analytics/upload", route([this](const httplib::Request& req, auto& res) {
                     // Held for the whole handler, so uploads are numbered and written one at a
                     // time.
                     std::lock_guard lock(storeMutex_);
                     int n = ++uploads_;
                     std::filesystem::create_directories(config_.store);
                     auto file = config_.store / ("upload-" + std::to_string(n) + ".json");
                     // Written under a temporary name and then renamed in the same folder, so a
                     // reader looking for the .json name does not find it half written.
                     auto temp = file;
                     temp += ".tmp";
                     // The unnamed stream is destroyed at the end of this statement, which flushes
                     // and closes the file before the rename.
                     std::ofstream(temp, std::ios::binary) << req.body;
                     std::filesystem::rename(temp, file);
                     res.set_content(R"({"ok":true})", "application/json");
                 }));
    // The admin handlers are registered without route, so neither fault step touches them.
    server_.Post("/admin/bump", [this](const httplib::Request&, httplib::Response& res) {
        BumpSelfAds();
        res.set_content(nlohmann::json{{"selfAdsVersion", selfAdsVersion_.load()}}.dump(),
                        "application/json");
    });
    server_.Get("/admin/state", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(nlohmann::json{{"selfAdsVersion", selfAdsVersion_.load()},
                                       {"wlRequests", wlRequests_.load()},
                                       {"uploads", uploads_.load()}}
                            .dump(),
                        "application/json");
    });
}

}  // namespace devserver
