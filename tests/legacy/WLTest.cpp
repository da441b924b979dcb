// [Legacy][AdsWL][WLTAds] the cross-promotion catalogue client, its display and picture cache.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ModalPanel.h"
#include "engine/web/WebRequests.h"
#include "legacy/AdsIds.h"
#include "legacy/AdsWL.h"
#include "legacy/FileManager.h"
#include "legacy/GameR.h"
#include "legacy/PromoPictures.h"
#include "legacy/WLTAds.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/MainThread.h"
#include "tests/engine/ui/UiTestWorld.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/bot/ArcherBot.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using nlohmann::json;

// Encodes a real PNG in one colour, so the picture loader under test gets valid bytes. They are
// returned as a string because the server and WriteData take strings, and building it from
// iterators keeps any zero bytes inside.
std::string Png(int w, int h, engine::Color32 c = {200, 60, 40, 255}) {
    auto bytes = engine::Texture(w, h, c).EncodeToPNG();
    return {bytes.begin(), bytes.end()};
}

// Builds one catalogue entry, with the package doubling as the name. Optional elements go in
// through extra as raw XML, and leaving them out makes the parser fall back to its own defaults.
// Nothing is escaped, so the arguments have to be valid XML text already.
std::string Entry(const std::string& package, const std::string& filename, int adtype = 0,
                  const std::string& extra = "", const std::string& img = "") {
    return "<ad><adtype>" + std::to_string(adtype) + "</adtype><name>" + package +
           "</name><package>" + package + "</package><img>" + img + "</img><filename>" + filename +
           "</filename>" + extra + "</ad>";
}

// Wraps entries in a whole catalogue. The head comes before the ads, which matters because a bad
// id there ends the reading before any entry is reached.
std::string Catalogue(const std::string& ads, const std::string& head = "<id>7</id>") {
    return "<game>" + head + "<ads>" + ads + "</ads></game>";
}

// A 1600 x 900 screen (scale 2) with the UI, web requests, a local server and the display.
class WLTest : public ::testing::Test {
  protected:
    WLTest() : w(1600, 900, false) {
        WLTAds::ResetForTests();
        GameR::Reset();
        VelSDK::Analytics::Analytics::EventList.clear();
        VelSDK::Tools::MainThread::Instance();
        web = &w->AddSubsystem(std::make_unique<engine::WebRequests>(*w.operator->()));
    }
    ~WLTest() override {
        WLTAds::ResetForTests();
        GameR::Reset();
        engine::Log::ForgetSecretsForTests();
    }

    void WriteSettings(const json& s) { w.world().dir().Write("data/settings.json", s.dump()); }
    // Answers each catalogue request with one fixed reply and points the client at this server
    // through the settings file. It has to be called before StartDisplay, because the display
    // sends its request as it starts.
    void UseServer(const std::string& reply) {
        server.Post("/Haldo/HaldoWL", [reply](const httplib::Request&, httplib::Response& res) {
            res.set_content(reply, "application/json");
        });
        WriteSettings({{"legacy_wl_server_url", server.url("/Haldo/HaldoWL")}});
    }
    fs::path Data(const std::string& name) { return w.world().dataDir() / name; }
    void WriteData(const std::string& name, const std::string& bytes) {
        std::ofstream(Data(name), std::ios::binary) << bytes;
    }
    // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
    // string.
    static std::string ReadData(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The two fallback pictures are set before the first frame, because the display prepares its
    // scaled copies from them when it starts. That same frame begins the work on the cached
    // catalogue and on the request.
    WLTAds& StartDisplay() {
        auto& d = engine::GameObject::Create("WLTAds").AddComponent<WLTAds>();
        d.gameImg = std::make_shared<engine::Texture>(30, 30);
        d.gameClose = std::make_shared<engine::Texture>(20, 20);
        w.Step();
        return d;
    }
    // Frames until `done`, waiting for the web worker in between; false after 5 s.
    bool PumpUntil(const std::function<bool()>& done) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            // Blocks for up to 20 ms on the worker instead of spinning through frames, and only
            // when a request is pending, since otherwise there is nothing to wait for.
            if (web->pendingCount() > 0) web->WaitForCompletions(1, 0.02);
            w.Step();
        }
        return true;
    }
    // Runs until no request is pending, then one frame more so the results are taken in. That work
    // can start new requests, such as the pictures named by a catalogue, so a test that needs
    // those calls it twice.
    void Settle() {
        PumpUntil([&] { return web->pendingCount() == 0; });
        w.Step();
    }
    // An entry may be empty, so it is tested before it is compared.
    static bool EventSent(const std::string& name) {
        for (const auto& e : VelSDK::Analytics::Analytics::EventList)
            if (e && *e == name) return true;
        return false;
    }
    const std::vector<std::string>& Opened() { return w->app().openedUrls(); }

    // Declared before w and therefore destroyed after it, so the server still stands while the
    // world and its web requests are taken down.
    testsupport::LocalHttpServer server;
    uitest::UiTestWorld w;
    engine::WebRequests* web;
};

TEST_F(WLTest, TheRequestCarriesItsEightMembersAndAFirstStartAsksForVersionMinusOne) {
    UseServer(R"({"rc":5,"msg":"nothing new","data":""})");
    GameR::packageName = "com.tallowby.arrow.tw";
    // German appears as the number 15 in the request body below.
    w->app().SetSystemLanguage(engine::SystemLanguage::German);
    engine::LogCapture log;
    StartDisplay();
    // ret starts at -1, so any other value means that the answer has been handled. The reply's rc
    // of 5 makes the two easy to tell apart.
    ASSERT_TRUE(PumpUntil([&] { return AdsWL::ret != -1; }));
    ASSERT_EQ(server.requestCount("/Haldo/HaldoWL"), 1u);
    const auto sent = server.received().front();
    EXPECT_EQ(sent.method, "POST");
    json body = json::parse(sent.body);
    // The comparison covers the whole object, so an added, missing or retyped member fails.
    // Language is the one number; the versions, the API level and the test flag travel as strings.
    EXPECT_EQ(body, (json{{"ServerVersion", "1"},
                          {"AppVersion", "1"},
                          {"ApiLevel", "16"},
                          {"PackageName", "com.tallowby.arrow.tw"},
                          {"Language", 15},
                          {"Platform", "Android"},
                          {"AdsWLVersion", "-1"},
                          {"Test", "False"}}));
    EXPECT_EQ(AdsWL::ret, 5);
    EXPECT_TRUE(AdsWL::gameWLManager.gameWLS.empty());
    // An rc other than 0 leaves the manager untouched: its id is still -1, the same value the
    // request sent as AdsWLVersion.
    EXPECT_EQ(AdsWL::gameWLManager.id, -1);
    EXPECT_FALSE(fs::exists(Data("WL.wat")));
    EXPECT_TRUE(log.Contains("no cached catalogue"));
}

TEST_F(WLTest, OnlyARcOfZeroWithAReadableCatalogueIsCached) {
    const std::string good = Catalogue(Entry("com.a", "a.png"));
    struct Case {
        json reply;
        int ret;
        bool cached;
    };
    // The result code and the cache are judged separately. An rc that is missing or not a number
    // gives -1 even beside a good catalogue, and an rc of 2 is kept as 2 but nothing is stored.
    // With an rc of 0 and unreadable data, ret stays 0 and still no file is written.
    const Case cases[] = {
        {{{"rc", 0}, {"msg", "ok"}, {"data", good}}, 0, true},
        {{{"rc", "0"}, {"msg", "ok"}, {"data", good}}, 0, true},  // rc as a decimal string
        {{{"rc", " 0 "}, {"msg", "ok"}, {"data", good}}, 0, true},
        {{{"rc", 2}, {"msg", "later"}, {"data", good}}, 2, false},
        {{{"rc", "zero"}, {"msg", "ok"}, {"data", good}}, -1, false},
        {{{"msg", "no rc"}, {"data", good}}, -1, false},
        {{{"rc", 0}, {"msg", "ok"}, {"data", "<game><id>x</id></game>"}}, 0, false},
        {{{"rc", 0}, {"msg", "ok"}, {"data", "not xml"}}, 0, false},
        {{{"rc", 0}, {"msg", "ok"}, {"data", "<other/>"}}, 0, false},
        {{{"rc", 0}, {"msg", "ok"}, {"data", 12}}, 0, false},
    };
    for (const Case& c : cases) {
        // Removing the file and resetting the client keeps an earlier success from passing for
        // this case's own.
        fs::remove(Data("WL.wat"));
        AdsWL::ResetForTests();
        AdsWL::getAdsRet(c.reply.dump());
        EXPECT_EQ(AdsWL::ret, c.ret) << c.reply.dump();
        EXPECT_EQ(fs::exists(Data("WL.wat")), c.cached) << c.reply.dump();
        if (c.cached) {
            // The file holds the catalogue text byte for byte, not the JSON reply around it.
            EXPECT_EQ(ReadData(Data("WL.wat")), good);
        }
    }
    AdsWL::getAdsRet("{not json");
    // The last table case left ret at 0, so the -1 shows that a malformed reply sets it anew.
    EXPECT_EQ(AdsWL::ret, -1);
    AdsWL::getAdsRet(std::string(100000, '['));
    EXPECT_EQ(AdsWL::ret, -1) << "deep nesting is refused, not a crash";
}

TEST_F(WLTest, ACatalogueReplacesByPackageAndItsErrorsStayInTheirScope) {
    auto& m = AdsWL::gameWLManager;
    EXPECT_TRUE(AdsWL::ParseWeaponsXml(Catalogue(
        Entry("com.a", "a1.png") + Entry("com.b", "b.png") + Entry("com.a", "a2.png") +
            Entry("com.c", "c.png", 1,
                  "<showcount>many</showcount><showinterval>-5</showinterval>"
                  "<MenuShow> FALSE </MenuShow><PlayShow>maybe</PlayShow><!-- note --><x>1</x>"),
        "<id>7</id><MenuShowPos>12 , 30</MenuShowPos><PlayShowPos>12</PlayShowPos>"
        "<ExitShowPos>abc,30</ExitShowPos><StoreShowPos>4,5,6</StoreShowPos>")));
    EXPECT_EQ(m.id, 7);
    ASSERT_EQ(m.gameWLS.size(), 3u);
    EXPECT_EQ(m.gameWLS[0].package, "com.b");
    EXPECT_EQ(m.gameWLS[1].filename, "a2.png") << "the later entry wins and moves to the end";
    const GameWL& c = m.gameWLS[2];
    EXPECT_EQ(c.adtype, 1);
    EXPECT_EQ(c.showcount, 2);
    EXPECT_EQ(c.showinterval, -5) << "a negative interval is a number like any other";
    EXPECT_FALSE(c.bMenuShow);
    EXPECT_TRUE(c.bPlayShow);
    EXPECT_EQ(m.menuShowPos, Vec2(12, 30));
    EXPECT_EQ(m.playShowPos, Vec2(12, 410)) << "only x was readable";
    EXPECT_EQ(m.exitShowPos, Vec2(0, 410));
    EXPECT_EQ(m.storeShowPos, Vec2(4, 5));

    // A later catalogue updates by package and keeps what it does not mention.
    EXPECT_TRUE(AdsWL::ParseWeaponsXml(Catalogue(Entry("com.b", "b2.png"), "<id>8</id>")));
    ASSERT_EQ(m.gameWLS.size(), 3u);
    EXPECT_EQ(m.gameWLS.back().filename, "b2.png");
    EXPECT_EQ(m.id, 8);

    // A bad id stops the reading there: what follows it is not read.
    EXPECT_FALSE(AdsWL::ParseWeaponsXml(
        "<game><MenuShowPos>1,2</MenuShowPos><id>seven</id><MenuShowPos>9,9</MenuShowPos>"
        "<ads>" +
        Entry("com.d", "d.png") + "</ads></game>"));
    EXPECT_EQ(m.menuShowPos, Vec2(1, 2));
    EXPECT_EQ(m.id, 8);
    EXPECT_EQ(m.gameWLS.size(), 3u);
}

TEST_F(WLTest, CatalogueNumbersAreTakenAsGivenAndOnlyWhatNoIntHoldsIsRefused) {
    struct Case {
        std::string element, text;
        int showcount, showinterval;
    } cases[] = {
        {"showcount", "-1", -1, 180},
        {"showcount", "2147483647", 2147483647, 180},
        {"showcount", "-2147483649", 2, 180},  // past the int range: as if it were missing
        {"showinterval", "400000000", 2, 400000000},
        {"showinterval", "-5", 2, -5},
        {"showinterval", "2147483648", 2, 180},
    };
    for (const Case& c : cases) {
        AdsWL::ResetForTests();
        ASSERT_TRUE(AdsWL::ParseWeaponsXml(Catalogue(
            Entry("com.a", "a.png", 1, "<" + c.element + ">" + c.text + "</" + c.element + ">"))));
        ASSERT_EQ(AdsWL::gameWLManager.gameWLS.size(), 1u);
        const GameWL& wl = AdsWL::gameWLManager.gameWLS[0];
        EXPECT_EQ(wl.showcount, c.showcount) << c.element << " " << c.text;
        EXPECT_EQ(wl.showinterval, c.showinterval) << c.element << " " << c.text;
    }
    AdsWL::ResetForTests();
    auto& m = AdsWL::gameWLManager;
    ASSERT_TRUE(AdsWL::ParseWeaponsXml(
        Catalogue("",
                  "<MenuShowPos>200000,5</MenuShowPos><StoreShowPos>99999999999,5</StoreShowPos>"
                  "<PlayShowPos>-7,99999999999</PlayShowPos>")));
    EXPECT_EQ(m.menuShowPos, Vec2(200000, 5));
    EXPECT_EQ(m.storeShowPos, Vec2(0, 410)) << "an x no int holds leaves the element";
    EXPECT_EQ(m.playShowPos, Vec2(-7, 410)) << "a y no int holds: as if only x were given";
}

TEST_F(WLTest, TheCatalogueWritesTheLegacyIdentifiersAndNeverLogsTheSignature) {
    const std::string sign = "0123456789abcdef0123456789abcdef01234567";
    engine::LogCapture log;
    // The catalogue below does not name this identifier, so the value must survive the parse.
    AdsIds::admobRewardId = "reward-kept";
    // There is no id and no ads list here, yet the identifiers are still written. The spaces, the
    // tab and the newline around the values must be trimmed off.
    json reply = {{"rc", 0},
                  {"msg", "ok"},
                  {"data",
                   "<game><admobbannerid> banner/1 </admobbannerid>"
                   "<admobfullid>\tfull/2\n</admobfullid><unityid>1234567</unityid>"
                   "<chartboostappid>aa</chartboostappid><chartboostappsign> " +
                       sign + " </chartboostappsign></game>"}};
    AdsWL::getAdsRet(reply.dump());
    EXPECT_EQ(AdsIds::admobBannerId, "banner/1");
    EXPECT_EQ(AdsIds::admobFullId, "full/2");
    EXPECT_EQ(AdsIds::videoAdsId, "1234567");
    EXPECT_EQ(AdsIds::chartboostAppId, "aa");
    EXPECT_EQ(AdsIds::chartboostAppSign, sign);
    EXPECT_EQ(AdsIds::admobRewardId, "reward-kept");
    EXPECT_TRUE(log.Contains("chartboostappsign:****"));
    // The search uses just the first 12 characters, so a line that prints a shortened signature
    // fails too.
    for (const std::string& line : log.messages())
        EXPECT_EQ(line.find(sign.substr(0, 12)), std::string::npos) << line;
}

// The signature is hidden by its value, wherever the reply puts it: in a reply cut short (the
// parser's error quotes what it read), behind JSON escapes, echoed in a message.
TEST_F(WLTest, TheSignatureNeverReachesTheLogWhereverTheReplyPutsIt) {
    const std::string sign = "5e1f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f";
    const std::string fromSettings = "c0ffee11d00d22beef33cafe44f00d55";
    WriteSettings({{"legacy_chartboost_sign_secret", fromSettings}});
    AdsIds::LoadFromSettings();
    const std::string catalogue = "<game><id>3</id><chartboostappsign>" + sign +
                                  "</chartboostappsign>" + "<ads>" + Entry("com.a", "a.png") +
                                  "</ads></game>";
    const std::string whole = json{{"rc", 0}, {"msg", "ok"}, {"data", catalogue}}.dump();
    // A server that writes "<" as \u003c.
    std::string escaped = whole;
    for (size_t at = escaped.find('<'); at != std::string::npos; at = escaped.find('<', at))
        escaped.replace(at, 1, "\\u003c");
    const size_t inSign = whole.find(sign) + 20;
    const std::string replies[] = {
        whole.substr(0, whole.size() - 40),  // cut short after the signature
        whole.substr(0, inSign),             // cut inside the signature
        escaped,
        escaped.substr(0, escaped.size() - 40),
        escaped.substr(0, escaped.find(sign) + 20),
        json{{"rc", 5}, {"msg", "bad signature " + fromSettings}}.dump(),
        json{{"rc", 5}, {"msg", "expected " + sign}}.dump(),
    };
    engine::LogCapture log;
    for (const std::string& reply : replies) {
        AdsWL::ResetForTests();
        AdsWL::getAdsRet(reply);
    }
    EXPECT_GE(log.Count(engine::LogLevel::Error, "AdsWL: WL reply: line 1"), 4U);
    EXPECT_TRUE(log.Contains("\\u003cchartboostappsign>****\\u003c/chartboostappsign>"));
    EXPECT_TRUE(log.Contains("msg:bad signature ****"));
    for (const std::string& line : log.messages()) {
        EXPECT_EQ(line.find(sign.substr(0, 10)), std::string::npos) << line;
        EXPECT_EQ(line.find(sign.substr(sign.size() - 10)), std::string::npos) << line;
        EXPECT_EQ(line.find(fromSettings.substr(0, 10)), std::string::npos) << line;
    }
}

// A catalogue's game pages and picture addresses are logged through the one masking function.
TEST_F(WLTest, CatalogueAddressesAreLoggedWithoutLoginQueryOrFragmentValues) {
    engine::LogCapture log;
    EXPECT_TRUE(AdsWL::ParseWeaponsXml(Catalogue(
        "<ad><package>https://ops:hunter2@games.example/page?ref=R3F#tok=T0K</package>"
        "<img>http://pic:pa55@127.0.0.1:9/a.png?key=K3Y</img><filename>a.png</filename></ad>")));
    ASSERT_EQ(AdsWL::gameWLManager.gameWLS.size(), 1U);
    EXPECT_EQ(AdsWL::gameWLManager.gameWLS[0].package,
              "https://ops:hunter2@games.example/page?ref=R3F#tok=T0K");
    EXPECT_TRUE(log.Contains("package:https://***@games.example/page?ref=***#tok=***"));
    EXPECT_TRUE(log.Contains("img:http://***@127.0.0.1:9/a.png?key=***"));
    for (const std::string& line : log.messages())
        for (const char* secret : {"hunter2", "R3F", "T0K", "pa55", "K3Y"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Every value read is logged, up to a bound per fetch that says how much it left out.
TEST_F(WLTest, AHugeCatalogueIsLoggedOnlyUpToABoundThatSaysWhatWasLeftOut) {
    std::string ads;
    for (int i = 0; i < 150; ++i)
        ads += Entry("com.game" + std::to_string(i) + "." + std::string(600, 'n'),
                     "g" + std::to_string(i) + ".png");
    const std::string reply = json{{"rc", 0}, {"msg", "ok"}, {"data", Catalogue(ads)}}.dump();
    ASSERT_LT(reply.size(), AdsWL::kMaxCatalogueBytes);
    engine::LogCapture log;
    AdsWL::getAdsRet(reply);
    EXPECT_EQ(AdsWL::gameWLManager.gameWLS.size(), 150U);
    size_t bytes = 0;
    for (const std::string& line : log.messages()) {
        bytes += line.size();
        EXPECT_LE(line.size(), 700U) << line.substr(0, 80);
    }
    EXPECT_LT(bytes, size_t{40} * 1024);
    EXPECT_TRUE(log.Contains("AdsWL: reply {"));
    EXPECT_TRUE(log.Contains("AdsWL: rc:0 msg:ok data:<game>"));
    EXPECT_TRUE(log.Contains("name:com.game0."));
    EXPECT_TRUE(log.Contains(" more bytes not logged)"));
    EXPECT_EQ(log.Count("AdsWL: the reply: "), 1U);
    EXPECT_TRUE(log.Contains(" more lines were not logged (too much text)"));
}

TEST_F(WLTest, PicturesAreCachedWholeAndAFailedDownloadKeepsTheCachedOne) {
    const std::string good = Png(20, 10);
    // One download succeeds and three fail in different ways: an error status, a success status
    // with a body that is no picture, and a real PNG cut in half. The last two can be caught only
    // by looking at the bytes.
    server.ServeText("/good.png", good, "image/png");
    server.ServeText("/gone.png", "missing", "text/plain", 404);
    server.ServeText("/junk.png", "<html>not a picture</html>", "text/html");
    server.ServeText("/cut.png", good.substr(0, good.size() / 2), "image/png");
    UseServer(json{{"rc", 0},
                   {"msg", "ok"},
                   {"data", Catalogue(Entry("com.a", "a.png", 0, "", server.url("/good.png")) +
                                      Entry("com.b", "b.png", 0, "", server.url("/gone.png")) +
                                      Entry("com.c", "c.png", 0, "", server.url("/junk.png")) +
                                      Entry("com.d", "d.png", 0, "", server.url("/cut.png")))}}
                  .dump());
    // A valid picture whose size differs from the 20 x 10 download, so both the bytes and the
    // loaded size tell which of the two is in use.
    const std::string cached = Png(8, 8, {1, 2, 3, 255});
    for (const char* name : {"b.png", "c.png", "d.png"})
        WriteData(name, cached);
    StartDisplay();
    // The first call brings in the catalogue, which starts the picture downloads; the second waits
    // for those.
    Settle();
    Settle();
    EXPECT_EQ(ReadData(Data("a.png")), good);
    for (const char* name : {"b.png", "c.png", "d.png"})
        EXPECT_EQ(ReadData(Data(name)), cached) << name;
    for (const auto& e : fs::directory_iterator(w.world().dataDir()))
        EXPECT_NE(e.path().extension(), ".tmp") << "no temporary file is left behind";
    // Every saved picture reloads all of them, scaled by 2 for this screen.
    const auto& entries = AdsWL::gameWLManager.gameWLS;
    ASSERT_TRUE(entries[0].texture);
    EXPECT_EQ(entries[0].texture->width(), 40);
    EXPECT_EQ(entries[0].texture->height(), 20);
    ASSERT_TRUE(entries[1].texture);
    // The cached picture is 8 wide, so 16 shows that it is the one loaded after the failed
    // download.
    EXPECT_EQ(entries[1].texture->width(), 16);
}

TEST_F(WLTest, FileNamesFromTheCatalogueAreNamesNeverPaths) {
    server.ServeText("/p.png", Png(4, 4), "image/png");
    fs::create_directories(w.world().dir().path() / "outside");
    const fs::path victim = w.world().dir().path() / "outside" / "victim.png";
    WriteData("../outside/victim.png", "");  // the folder exists; make sure nothing lands there
    fs::remove(victim);
    std::string ads;
    int i = 0;
    // Six names that are not plain file names: a step up, a subfolder, an absolute path, the
    // parent folder itself, a control character and a backslash. Each has a picture address that
    // would work, so the name alone decides.
    for (const std::string& name :
         {std::string("../outside/victim.png"), std::string("a/b.png"), victim.string(),
          std::string(".."), std::string("x\x01.png"), std::string("back\\slash.png")})
        ads += Entry("com.p" + std::to_string(i++), name, 0, "", server.url("/p.png"));
    UseServer(json{{"rc", 0}, {"msg", "ok"}, {"data", Catalogue(ads)}}.dump());
    engine::LogCapture log;
    StartDisplay();
    Settle();
    EXPECT_EQ(server.requestCount("/p.png"), 0u) << "nothing is fetched for a refused name";
    EXPECT_FALSE(fs::exists(victim));
    // One error for each of the six names is the minimum; a name may be reported more than once.
    EXPECT_GE(log.Count(engine::LogLevel::Error, "not a plain file name"), 6u);
    // Besides the cached catalogue, only JSON files may be in the data folder, so no picture was
    // stored under a changed name either.
    for (const auto& e : fs::directory_iterator(w.world().dataDir()))
        EXPECT_TRUE(e.path().filename() == "WL.wat" || e.path().filename() == "settings.json" ||
                    e.path().extension() == ".json")
            << e.path();
}

// A catalogue names the file of each picture: were it one of the game's own files, a picture
// would replace the preference store (the record is gone at the next start), the event store,
// the instance lock... or plant such a file where there was none.
TEST_F(WLTest, APictureCanNeverTakeTheNameOfOneOfTheGameOwnFiles) {
    const std::string record = R"({"format": 1, "values": {"STR_LEVELMAX": {"int": 14}}})";
    WriteData("playerprefs.json", record);
    WriteData("remote_config.json", "{}");
    WriteData("RemoteSelfAdsXMLData", "<GamesConfig/>");
    const std::vector<std::string> names = {"fileprefs.json",
                                            "playerprefs.json",
                                            "analytics.db",
                                            "analytics.db-wal",
                                            "instance.lock",
                                            "settings.json",
                                            "WL.wat",
                                            "wl.WAT",
                                            "RemoteSelfAdsXMLData",
                                            "remote_config.json",
                                            "arrow.log",
                                            "arrow.log.1",
                                            "fileprefs.json.corrupt",
                                            "fileprefs.json.123-0.tmp",
                                            "picture.gif",
                                            "picture"};
    std::string ads = Entry("com.ok", "ok.png", 0, "", server.url("/ok.png"));
    server.ServeText("/ok.png", Png(4, 4), "image/png");
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = "/p" + std::to_string(i) + ".png";
        server.ServeText(path, Png(4, 4), "image/png");
        ads += Entry("com.p" + std::to_string(i), names[i], 0, "", server.url(path));
    }
    UseServer(json{{"rc", 0}, {"msg", "ok"}, {"data", Catalogue(ads)}}.dump());
    auto listing = [&] {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(w.world().dataDir()))
            out.insert(e.path().filename().string());
        return out;
    };
    std::set<std::string> expected = listing();
    expected.insert({"WL.wat", "ok.png"});
    engine::LogCapture log;
    StartDisplay();
    Settle();
    Settle();
    EXPECT_EQ(server.requestCount("/ok.png"), 1u) << "a picture's name still works";
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(server.requestCount("/p" + std::to_string(i) + ".png"), 0u) << names[i];
        EXPECT_GE(log.Count(engine::LogLevel::Error, "'" + names[i] + "' refused"), 1u) << names[i];
    }
    EXPECT_EQ(listing(), expected) << "nothing replaced, nothing planted";
    EXPECT_EQ(ReadData(Data("playerprefs.json")), record);
    EXPECT_EQ(ReadData(Data("RemoteSelfAdsXMLData")), "<GamesConfig/>");
    EXPECT_EQ(ReadData(Data("remote_config.json")), "{}");
    EXPECT_EQ(ReadData(Data("WL.wat")), Catalogue(ads));
}

TEST_F(WLTest, ButtonsFollowTheStateAndTheScaleAndOpenTheirGame) {
    // Scale 2: placeholders 120 x 120 from (50, 50), 10 pixels apart.
    AdsWL::ParseWeaponsXml(Catalogue(
        Entry("com.menu.only", "none1.png", 0, "<PlayShow>false</PlayShow>") +
            Entry("https://tallowby.example/web", "none2.png", 0, "<PlayShow>true</PlayShow>"),
        "<MenuShowPos>25,25</MenuShowPos><PlayShowPos>100,100</PlayShowPos>"));
    WLTAds& d = StartDisplay();
    EXPECT_EQ(d.gameImgTmp->width(), 120);
    EXPECT_EQ(d.gameImgTmp->height(), 120);
    EXPECT_EQ(d.gameCloseTmp->width(), 90);
    EXPECT_EQ(d.gameCloseTmp->height(), 92);
    // The position after two placeholder buttons: 50 + 240 + 20 = 310. The first button spans x 50
    // to 170 and the second 180 to 300, which is where the click points below come from.
    EXPECT_FLOAT_EQ(d.startx, 50 + 2 * 120 + 2 * 10);

    w.Click({55, 55});
    EXPECT_TRUE(EventSent("Other_Download_com.menu.only"));
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_NE(Opened()[0].find("com.menu.only"), std::string::npos);
    w.Click({175, 100});  // the gap between the two
    EXPECT_EQ(Opened().size(), 1u);
    // Cleared so that the first button's download event is not mistaken for one sent by the web
    // address.
    VelSDK::Analytics::Analytics::EventList.clear();
    w.Click({185, 55});
    ASSERT_EQ(Opened().size(), 2u);
    EXPECT_EQ(Opened()[1], "https://tallowby.example/web");
    EXPECT_TRUE(VelSDK::Analytics::Analytics::EventList.empty()) << "a web address sends no event";

    // While playing only the second shows, from the play position.
    GameR::gameState = GameStateWLT::GAMEPLAY;
    w.Step();
    // The play position of 100,100 becomes (200, 200) at scale 2. The entry hidden while playing
    // takes no slot, so the web entry moves up into the first one, x 200 to 320.
    w.Click({205, 205});
    ASSERT_EQ(Opened().size(), 3u);
    EXPECT_EQ(Opened()[2], "https://tallowby.example/web");
    // A second button would start at x 330, so this click would hit it if the hidden entry were
    // still drawn.
    w.Click({335, 205});
    EXPECT_EQ(Opened().size(), 3u);
}

TEST_F(WLTest, AFullScreenPromotionOpensAtMostShowcountTimesShowintervalApart) {
    WriteData("full.png", Png(200, 100));
    // The entry gives no showcount or showinterval, so the defaults apply: two showings, 180 s
    // apart. With the picture and the catalogue both in the cache, no server is needed.
    WriteData("WL.wat", Catalogue(Entry("com.full", "full.png", 1)));
    GameR::gameState = GameStateWLT::GAMEPLAY;
    WLTAds& d = StartDisplay();
    w.Step();
    EXPECT_FALSE(d.bShowFullAds) << "never while playing";

    GameR::gameState = GameStateWLT::GAMEOVER;
    w.Step();
    ASSERT_TRUE(d.bShowFullAds);
    // Picture 400 x 200 centred on 1600 x 900: (600, 350); the close button 90 x 92 in its top
    // right corner, (910, 350). Pressing the close button only closes.
    const Vec2 close{950, 390}, picture{700, 450};
    w.Click(close);
    EXPECT_FALSE(d.bShowFullAds);
    EXPECT_TRUE(Opened().empty());
    auto& entry = AdsWL::gameWLManager.gameWLS[0];
    // One showing has been used up, even though the player closed it without opening the game.
    EXPECT_EQ(entry.hasShowCount, 1);

    // The wait counts from the close: 170 s is too short, and the further 15 s make 185, past the
    // 180. The large step moves the clock, and the frame after it lets the display act on the new
    // time.
    w.world()->Step(170);
    w.Step();
    EXPECT_FALSE(d.bShowFullAds) << "180 s have not passed since it was closed";
    w.world()->Step(15);
    w.Step();
    ASSERT_TRUE(d.bShowFullAds);
    w.Click(picture);
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_NE(Opened()[0].find("com.full"), std::string::npos);
    // The back key closes it too, and the game does not see that press.
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Step();
    EXPECT_FALSE(d.bShowFullAds);
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Escape));
    // 400 s is far beyond the interval, so only the count can hold the promotion back now.
    w.world()->Step(400);
    w.Step();
    EXPECT_FALSE(d.bShowFullAds) << "showcount 2 reached";
    engine::Input::InjectKeyPress(engine::Key::Escape);
    w.Step();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape)) << "closed: the game has it again";
    EXPECT_EQ(entry.hasShowCount, 2);
}

TEST_F(WLTest, AFullScreenPromotionWaitsForAModalPanelToCloseAndIsModalItself) {
    // A self-ad panel (the more-games panel) is up, with its close button where the promotion's
    // would be.
    auto& panel = w.MakeCanvas({1600, 900}, 0, 0, "MorePanel");
    panel.gameObject().GetComponent<engine::Canvas>()->SetLayer(engine::Layer::Promotion);
    panel.gameObject().AddComponent<engine::ModalPanel>();
    int closes = 0;
    w.ButtonOn(uitest::UiTestWorld::Element("BtnClose", panel, {0.5F, 0.5F}, {150, 60}, {90, 90}),
               &closes);
    WriteData("full.png", Png(200, 100));
    WriteData("WL.wat", Catalogue(Entry("com.full", "full.png", 1)));
    GameR::gameState = GameStateWLT::GAMEOVER;
    WLTAds& d = StartDisplay();
    w.Step();
    EXPECT_FALSE(d.bShowFullAds) << "not over the panel";
    w.Click({950, 390});
    EXPECT_EQ(closes, 1) << "one close button, the panel's";

    panel.gameObject().SetActive(false);
    w.Step();
    ASSERT_TRUE(d.bShowFullAds);
    EXPECT_EQ(engine::InputSystem::current()->modalLayer(), engine::Layer::Promotion);
    w.Click({950, 390});
    EXPECT_FALSE(d.bShowFullAds);
    EXPECT_FALSE(engine::InputSystem::current()->modalLayer());
}

TEST_F(WLTest, ANegativeShowcountNeverOpensAFullScreenPromotion) {
    WriteData("full.png", Png(200, 100));
    WriteData("WL.wat", Catalogue(Entry("com.full", "full.png", 1, "<showcount>-1</showcount>")));
    GameR::gameState = GameStateWLT::GAMEOVER;
    WLTAds& d = StartDisplay();
    w.Step();
    EXPECT_FALSE(d.bShowFullAds);
    EXPECT_EQ(AdsWL::gameWLManager.gameWLS[0].hasShowCount, 0);
}

TEST_F(WLTest, AFullScreenPromotionKeepsTheIntervalItWasGiven) {
    WriteData("full.png", Png(200, 100));
    WriteData("WL.wat",
              Catalogue(Entry("com.slow", "full.png", 1, "<showinterval>400000000</showinterval>") +
                        Entry("com.full", "full.png", 1,
                              "<showcount>3</showcount><showinterval>-5</showinterval>")));
    GameR::gameState = GameStateWLT::GAMEOVER;
    WLTAds& d = StartDisplay();
    w.Step();
    const Vec2 close{950, 390};
    auto& entries = AdsWL::gameWLManager.gameWLS;
    ASSERT_TRUE(d.bShowFullAds);
    EXPECT_EQ(entries[0].hasShowCount, 1);
    w.Click(close);
    for (int shown = 1; shown <= 3; ++shown) {
        w.Step();
        ASSERT_TRUE(d.bShowFullAds) << "a negative interval has always passed";
        EXPECT_EQ(entries[1].hasShowCount, shown);
        w.Click(close);
    }
    // The second entry has used its count; the first waits its 400000000 s, even a year on.
    w.world()->Step(365.0 * 24 * 3600);
    w.Step();
    EXPECT_FALSE(d.bShowFullAds);
    EXPECT_EQ(entries[0].hasShowCount, 1);
}

TEST_F(WLTest, TheBotClosesAFullScreenPromotionWithoutOpeningIt) {
    WriteData("full.png", Png(200, 100));
    WriteData("WL.wat", Catalogue(Entry("com.full", "full.png", 1)));
    GameR::gameState = GameStateWLT::GAMEOVER;
    WLTAds& d = StartDisplay();
    w.Step();
    ASSERT_TRUE(d.bShowFullAds);
    ArcherBot bot({});
    bot.Tick();
    w.Step();
    EXPECT_FALSE(d.bShowFullAds);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(WLTest, PromotionsNeverTakeTheGamesButtons) {
    // A game button where the menu row would start, and one in the middle of the screen.
    auto& canvas = w.MakeCanvas({1600, 900});
    int corner = 0, middle = 0;
    // Anchored to the top left with its centre at (110, 110), the button covers 50 to 170 both
    // across and down.
    w.ButtonOn(uitest::UiTestWorld::Element("corner", canvas, {0, 1}, {110, -110}, {120, 120}),
               &corner);
    w.ButtonOn(uitest::UiTestWorld::Element("middle", canvas, {0.5F, 0.5F}, {0, 0}, {100, 100}),
               &middle);
    // At scale 2 the picture is 400 x 200 and covers x 600 to 1000, y 350 to 550, so the middle
    // button lies wholly beneath it. A showcount of 1 keeps it from coming back later in the test.
    WriteData("full.png", Png(200, 100));
    WriteData("WL.wat", Catalogue(Entry("com.a", "none.png") + Entry("com.b", "none2.png") +
                                  Entry("com.full", "full.png", 1, "<showcount>1</showcount>")));
    WLTAds& d = StartDisplay();

    // The full-screen promotion is modal: the middle button gets nothing until it is closed.
    ASSERT_TRUE(d.bShowFullAds);
    w.Click({800, 450});
    EXPECT_EQ(middle, 0);
    // The same click that the button did not get went to the promotion and opened its game.
    EXPECT_EQ(Opened().size(), 1u);
    w.Click({950, 390});
    EXPECT_FALSE(d.bShowFullAds);
    w.Click({800, 450});
    EXPECT_EQ(middle, 1);

    // The first promotion button would lie over the corner button: it moves down below it; the
    // second one stays where it belongs.
    const std::size_t opened = Opened().size();
    // The shared corner belongs to the game: its button counts the click and no promotion opens.
    w.Click({110, 110});
    EXPECT_EQ(corner, 1);
    EXPECT_EQ(Opened().size(), opened);
    w.Click({110, 230});
    ASSERT_EQ(Opened().size(), opened + 1);
    EXPECT_NE(Opened().back().find("com.a"), std::string::npos);
    w.Click({240, 110});
    ASSERT_EQ(Opened().size(), opened + 2);
    EXPECT_NE(Opened().back().find("com.b"), std::string::npos);

    // With no free place left (a column of game buttons down the left edge) it is not drawn.
    for (int k = 0; k < 4; ++k)
        w.ButtonOn(
            uitest::UiTestWorld::Element("column" + std::to_string(k), canvas, {0, 1},
                                         {110, -230 - 240.0F * static_cast<float>(k)}, {120, 240}),
            nullptr);
    // The display needs a frame to place its buttons again around the new column.
    w.Step();
    // The four column buttons have their centres at y 230, 470, 710 and 950 and are 240 high, so
    // they cover y 110 to 1070, past the 900 of the screen. Together with the corner button they
    // leave no room below y 50 on the left edge.
    const std::size_t before = Opened().size();
    // Steps of 40 are much smaller than a 120-pixel button, so a promotion drawn anywhere down
    // this column would be hit at least once.
    for (int y = 60; y < 900; y += 40)
        w.Click({60, static_cast<float>(y)});
    EXPECT_EQ(Opened().size(), before);
}

TEST_F(WLTest, TheCachedCatalogueIsShownWithoutTheServer) {
    WriteData("WL.wat", Catalogue(Entry("com.cached", "c.png")));
    WriteData("c.png", Png(30, 30));
    // Nothing listens on the unused port, so the request fails at the connection and the cache is
    // the only source.
    WriteSettings(
        {{"legacy_wl_server_url",
          "http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::UnusedPort()) +
              "/Haldo/HaldoWL"}});
    engine::LogCapture log;
    StartDisplay();
    Settle();
    ASSERT_EQ(AdsWL::gameWLManager.gameWLS.size(), 1u);
    ASSERT_TRUE(AdsWL::gameWLManager.gameWLS[0].texture);
    // The cached picture is 30 wide, doubled for this screen.
    EXPECT_EQ(AdsWL::gameWLManager.gameWLS[0].texture->width(), 60);
    // A failed request leaves ret at -1, and the cached catalogue stays both in memory and on
    // disk.
    EXPECT_EQ(AdsWL::ret, -1);
    EXPECT_TRUE(log.Contains("the catalogue request failed"));
    EXPECT_TRUE(fs::exists(Data("WL.wat")));
}

// The entry of a package in the catalogue now shown.
GameWL& EntryOf(const std::string& package) {
    for (GameWL& wl : AdsWL::gameWLManager.gameWLS)
        if (wl.package == package) return wl;
    throw std::runtime_error("no entry " + package);
}

// Frames until no picture waits to be made; every frame finishes at most one.
void PumpPictures(uitest::UiTestWorld& w, WLTAds& d) {
    for (int i = 0; i < 100000; ++i) {
        bool waiting = false;
        for (const GameWL& wl : AdsWL::gameWLManager.gameWLS)
            waiting |= wl.picture.state == GameWLPicture::State::Wanted;
        if (!waiting) return;
        w.Step();
        ASSERT_LE(d.pictures().decodesLastStep(), 1);
    }
    FAIL() << "the pictures never settle";
}

size_t LoadedCount() {
    size_t n = 0;
    for (const GameWL& wl : AdsWL::gameWLManager.gameWLS)
        n += wl.texture != nullptr;
    return n;
}

TEST_F(WLTest, PicturesAreDecodedWhenDrawnOnceEachAtTheirDrawnSizeOneAtATime) {
    const std::string big = Png(2560, 2560, {20, 90, 200, 255});
    WriteData("full.png", big);
    WriteData("huge.png", big);
    WriteData("s1.png", Png(40, 30));
    WriteData("s2.png", Png(40, 30));
    WriteData("play.png", Png(40, 30));
    WriteData("WL.wat", Catalogue(Entry("com.s1", "s1.png") + Entry("com.s2", "s2.png") +
                                  Entry("com.huge", "huge.png") +
                                  Entry("com.play", "play.png", 0, "<MenuShow>false</MenuShow>") +
                                  Entry("com.full", "full.png", 1)));
    GameR::gameState = GameStateWLT::MENU;
    WLTAds& d = StartDisplay();
    PromoPictures& pictures = d.pictures();
    // A frame finishes at most one picture, and a large one takes several frames.
    size_t loaded = LoadedCount();
    int frames = 1;
    for (; !EntryOf("com.full").texture && frames < 100000; ++frames) {
        EXPECT_LE(pictures.decodesLastStep(), 1);
        w.Step();
        EXPECT_LE(LoadedCount(), loaded + 1) << "frame " << frames;
        loaded = LoadedCount();
    }
    EXPECT_GE(frames, 4);
    ASSERT_TRUE(EntryOf("com.full").texture);
    // Scale 2: the buttons 80 x 60; the full-screen picture (5120 x 5120) fitted to the screen,
    // with its close button on it; the 5120-wide button fits nowhere and is never decoded, nor is
    // the one not shown in the menu.
    EXPECT_EQ(EntryOf("com.s1").texture->width(), 80);
    EXPECT_EQ(EntryOf("com.s1").texture->height(), 60);
    EXPECT_EQ(EntryOf("com.full").texture->width(), 900);
    EXPECT_EQ(EntryOf("com.full").texture->height(), 900);
    EXPECT_EQ(EntryOf("com.huge").texture, nullptr);
    EXPECT_EQ(EntryOf("com.huge").picture.state, GameWLPicture::State::TooLarge);
    EXPECT_EQ(EntryOf("com.play").texture, nullptr);
    EXPECT_EQ(pictures.decodes(), 3);
    ASSERT_TRUE(d.bShowFullAds);
    ASSERT_TRUE(d.closeRect());
    EXPECT_LE(d.closeRect()->xMax(), 1600);
    EXPECT_GE(d.closeRect()->y, 0);
    w.Click(d.closeRect()->center());
    EXPECT_FALSE(d.bShowFullAds);

    // A download of one picture decodes that one again, and no other.
    const auto s1 = EntryOf("com.s1").texture, full = EntryOf("com.full").texture;
    FileManager::SaveNativeFile(engine::Texture(40, 30, {250, 250, 0, 255}).EncodeToPNG(),
                                Data("s2.png").string());
    AdsWL::bUpdateImageToBtn = true;
    w.Step();
    PumpPictures(w, d);
    EXPECT_EQ(EntryOf("com.s2").texture->GetPixel(3, 3), (engine::Color32{250, 250, 0, 255}));
    EXPECT_EQ(EntryOf("com.s1").texture, s1);
    EXPECT_EQ(EntryOf("com.full").texture, full);
    EXPECT_EQ(pictures.decodes(), 4);

    // A narrower window draws them smaller from the pictures they have; a wider one than they
    // were made for makes them again.
    w->app().SetScreenSize(1200, 675);
    w.Step();
    PumpPictures(w, d);
    EXPECT_EQ(pictures.decodes(), 4);
    EXPECT_EQ(EntryOf("com.s1").texture, s1);
    int dw = 0, dh = 0;
    ASSERT_TRUE(PromoPictures::DrawnSize(EntryOf("com.s1"), dw, dh));
    EXPECT_EQ(dw, 60);
    EXPECT_EQ(dh, 45);
    w->app().SetScreenSize(2000, 1125);
    w.Step();
    PumpPictures(w, d);
    EXPECT_EQ(EntryOf("com.s1").texture->width(), 100);
    EXPECT_GT(pictures.decodes(), 4);
}

TEST_F(WLTest, ThePicturesOfTheLayerStayUnderTheirMemoryCapAndTheRestShowThePlaceholder) {
    // 24 full-screen pictures of 1000 x 1000, each drawn at 900 x 900 (3.24 MB): 20 fit.
    WriteData("full.png", Png(1000, 1000, {20, 90, 200, 255}));
    std::string ads;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "full" + std::to_string(i) + ".png";
        fs::copy_file(Data("full.png"), Data(name));
        ads += Entry("com.full" + std::to_string(i), name, 1);
    }
    WriteData("WL.wat", Catalogue(ads));
    GameR::gameState = GameStateWLT::MENU;
    WLTAds& d = StartDisplay();
    PumpPictures(w, d);
    uint64_t bytes = 0;
    int loaded = 0, placeholders = 0;
    for (const GameWL& wl : AdsWL::gameWLManager.gameWLS) {
        if (wl.texture) {
            ++loaded;
            bytes += static_cast<uint64_t>(wl.texture->width()) *
                     static_cast<uint64_t>(wl.texture->height()) * 4;
        }
        placeholders += wl.picture.state == GameWLPicture::State::OverCap;
    }
    EXPECT_LE(bytes, PromoPictures::kMaxBytes);
    EXPECT_EQ(d.pictures().bytes(), bytes);
    EXPECT_EQ(loaded, 20);
    EXPECT_EQ(placeholders, 4);
}

TEST(WLDrawTest, OpenFullScreenPicturesShowWhatIsNotUnderALaterOpaqueOne) {
    // 800 x 600, scale 1: each picture centred on (400, 300). Later entries are drawn on top.
    struct Case {
        const char* name;
        engine::Color32 lastColour;
        int lastWidth, lastHeight;
        engine::Color32 atCentre, atEdge;  // (400, 300) and (220, 300), inside the first only
    };
    const engine::Color32 red{220, 30, 30, 255}, blue{30, 30, 220, 255};
    const Case cases[] = {
        {"a smaller one on top", blue, 200, 100, blue, red},
        {"a larger one on top", blue, 600, 400, blue, blue},
        {"a larger see-through one on top",
         {30, 30, 220, 128},
         600,
         400,
         {125, 30, 125, 255},
         {125, 30, 125, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WLTAds::ResetForTests();
        GameR::Reset();
        GameR::gameState = GameStateWLT::MENU;
        uitest::UiTestWorld w(800, 600, true);
        VelSDK::Tools::MainThread::Instance();
        auto write = [&](const char* name, const std::string& bytes) {
            std::ofstream(w.world().dataDir() / name, std::ios::binary) << bytes;
        };
        write("first.png", Png(400, 300, red));
        write("last.png", Png(c.lastWidth, c.lastHeight, c.lastColour));
        write("WL.wat",
              Catalogue(Entry("com.first", "first.png", 1) + Entry("com.last", "last.png", 1)));
        auto& d = engine::GameObject::Create("WLTAds").AddComponent<WLTAds>();
        d.gameImg = std::make_shared<engine::Texture>(30, 30);
        d.gameClose = std::make_shared<engine::Texture>(1, 1, engine::Color32{0, 0, 0, 0});
        w.Step();
        w.Step();
        ASSERT_TRUE(d.bShowFullAds);
        auto frame = w.Frame();
        ASSERT_TRUE(frame);
        auto near = [](engine::Color32 a, engine::Color32 b) {
            return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
        };
        EXPECT_TRUE(near(frame->GetPixel(400, 300), c.atCentre));
        EXPECT_TRUE(near(frame->GetPixel(220, 300), c.atEdge));
        WLTAds::ResetForTests();
        GameR::Reset();
    }
}

}  // namespace

namespace {

TEST_F(WLTest, InAButtonAreaTheButtonsStackInColumnsInsideItAndKeepClearOfWhatTheGameNames) {
    std::string ads;
    for (const char* p : {"com.a", "com.b", "com.c", "com.d", "com.e", "com.f"})
        ads += Entry(p, std::string(p) + ".png");
    WriteData("WL.wat", Catalogue(ads, "<id>7</id><MenuShowPos>0,0</MenuShowPos>"));
    // Placeholders of 120 x 120 pixels, 10 apart: room for three in the first column; in the
    // second the archer leaves room for one, and there is no third; the rest go to the next
    // area.
    WLTAds::SetButtonArea(
        WLTAds::ButtonArea{{{0, 0, 270, 400}, {0, 600, 1600, 140}}, {{140, 140, 130, 200}}});
    StartDisplay();
    w.Step();
    auto opens = [&](Vec2 at) {
        const std::size_t before = Opened().size();
        w.Click(at);
        return Opened().size() > before ? Opened().back() : std::string();
    };
    EXPECT_NE(opens({70, 70}).find("com.a"), std::string::npos);
    EXPECT_NE(opens({70, 200}).find("com.b"), std::string::npos);
    EXPECT_NE(opens({70, 330}).find("com.c"), std::string::npos);
    EXPECT_NE(opens({200, 70}).find("com.d"), std::string::npos) << "the next column";
    EXPECT_EQ(opens({200, 200}), "") << "the kept-clear rectangle";
    EXPECT_EQ(opens({200, 370}), "") << "no room below it";
    EXPECT_NE(opens({70, 670}).find("com.e"), std::string::npos) << "the second area";
    EXPECT_NE(opens({200, 670}).find("com.f"), std::string::npos);
    for (float x : {330.0F, 460.0F, 590.0F}) {
        EXPECT_EQ(opens({x, 70}), "") << "nothing outside the areas";
        EXPECT_EQ(opens({x, 500}), "") << "nothing outside the areas";
    }

    // Without the area: the catalogue's row again.
    WLTAds::SetButtonArea(std::nullopt);
    w.Step();
    EXPECT_NE(opens({320, 60}).find("com.c"), std::string::npos);
}

}  // namespace
