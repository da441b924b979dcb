// [SDK][SelfAds] the catalogue: weight ranges, error scopes, versions and the saved remote
// catalogue, picture downloads against a local server, hostile file names, and sprites.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/render/RenderTypes.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/selfads/SelfAdsMgr.h"
#include "sdk/selfads/SelfAdsXml.h"
#include "sdk/tools/SdkTools.h"
#include "tests/sdk/SdkWebTest.h"
#include "tests/sdk/selfads/SelfAdsTestSupport.h"

namespace {

using selfadstest::Catalogue;
using selfadstest::Game;
using selfadstest::PngBytes;
using VelSDK::SelfAds::SelfAd;
using VelSDK::SelfAds::SelfAdPtr;
using VelSDK::SelfAds::SelfAdsMgr;

// Set as the running game's own package; a catalogue entry that carries it must be left out.
constexpr const char* kOwnPackage = "com.tallowby.arrow.tw";

// Each test writes a shipped catalogue, makes the manager, which parses it as it is built, and
// then feeds it remote texts directly or through the configuration fetch. Results are read from
// the two game lists, the saved file in the data folder, the captured log and the waiting
// analytics events. Picture downloads go to the local server, whose record of requests shows what
// was asked for. The configuration is a singleton, so it is reset before and after each test.
class SelfAdsCatalogueTest : public sdktest::SdkWebTest {
  protected:
    SelfAdsCatalogueTest() {
        VelSDK::Config::SDKConfig::Reset();
        // Must come before the manager is made, since the shipped catalogue is compared with this
        // package while it is parsed.
        VelSDK::Config::SDKConfig::Instance().Set_r_PackageName(kOwnPackage);
        // Registered on this world's resources, so a test that restarts the world has to register
        // them again.
        engine::RegisterPictureLoaders(world->resources());
    }
    ~SelfAdsCatalogueTest() override { VelSDK::Config::SDKConfig::Reset(); }

    // A manager made with `local` as the shipped catalogue (none: no resource at all).
    SelfAdsMgr& Make(const std::string* local) {
        // The file has to be in place before Instance() runs: the manager reads it once, while it
        // is being built.
        if (local) world.WriteResource("SelfAds/SelfAds.xml", *local);
        return SelfAdsMgr::Instance();
    }
    // Lets a test pass a catalogue by value, while Make(nullptr) picks the pointer form and writes
    // no resource.
    SelfAdsMgr& Make(const std::string& local) { return Make(&local); }

    // Gives the names in list order, with a marker for a name left unset, so a whole list can be
    // compared at once.
    static std::vector<std::string> Names(const std::vector<SelfAdPtr>& list) {
        std::vector<std::string> out;
        out.reserve(list.size());
        for (const auto& ad : list)
            out.push_back(ad->Name ? VelSDK::SelfAds::SelfAd::Str(ad->Name) : "<null>");
        return out;
    }
    // A missing file and an empty one read alike here, which lets the expectations use one
    // comparison for both.
    std::string Saved() const {
        auto path = world.dataDir() / SelfAdsMgr::RemoteSelfAdsXMLData;
        return std::filesystem::exists(path) ? world.dir().Read("data/RemoteSelfAdsXMLData") : "";
    }
    // Counts by prefix, because a failure is sent under a short name and again under a longer one
    // that begins with it; one failure therefore counts as 2.
    size_t CountEvents(const std::string& prefix) const {
        auto names = Waiting();
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return n.starts_with(prefix); });
    }
};

// A range starts where the one before it ended. A weighs 10 and takes 0 to 10, the game's own
// entry of 7 is skipped without using up any weight, and B takes 10 to 30.
TEST_F(SelfAdsCatalogueTest, RangesRunLocalThenRemoteAndTheOwnPackageLeavesNoGap) {
    engine::LogCapture log;
    SelfAdsMgr& mgr = Make(Catalogue(
        {Game("A", "com.a", "10"), Game("Own", kOwnPackage, "7"), Game("B", "com.b", "20")}));
    EXPECT_EQ(Names(mgr.SelfAdsList()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(mgr.TotalWeight(), 30);
    EXPECT_TRUE(log.Contains("SelfAds: SelfAd Pacakge Equals SDKConfig Package, package: " +
                             std::string(kOwnPackage)));
    EXPECT_TRUE(
        log.Contains("SelfAds: Local Game:  ,SelfAds: Name: B ,SelfAds: Pacakge: com.b "
                     ",SelfAds: Icon: B_icon ,SelfAds: Image: B_image ,SelfAds: Weight: 20"));

    // The remote games carry on from the local total of 30: C takes 30 to 35 and D takes 35 to 40.
    mgr.ParsingRemoteXMLData(Catalogue({Game("C", "com.c", "5"), Game("D", "com.d", "5")}, 1));
    std::vector<std::pair<float, float>> ranges;
    // Local first, then remote, the order in which the ranges are laid out.
    for (const auto* list : {&mgr.SelfAdsList(), &mgr.RemoteSelfAdsList()})
        for (const auto& ad : *list)
            ranges.emplace_back(ad->WeightStart, ad->WeightEnd);
    EXPECT_EQ(ranges,
              (std::vector<std::pair<float, float>>{{0, 10}, {10, 30}, {30, 35}, {35, 40}}));
    EXPECT_EQ(mgr.TotalWeight(), 40);
    EXPECT_TRUE(mgr.RemoteSelfAdsList()[0]->IsRemote);
    EXPECT_FALSE(mgr.SelfAdsList()[0]->IsRemote);
    EXPECT_TRUE(log.Contains("SelfAds: Remote Game: ,SelfAds: Name: C ,"));

    // A null text empties the remote list and nothing else.
    mgr.ParsingRemoteXMLData(std::nullopt);
    EXPECT_TRUE(mgr.RemoteSelfAdsList().empty());
    // Back to the local games' 30, so the 10 of the dropped remote games is no longer counted.
    EXPECT_EQ(mgr.TotalWeight(), 30);
    EXPECT_EQ(CountEvents("InitSDK_InitSelfAds_Success"), 1U);
}

TEST_F(SelfAdsCatalogueTest, AFieldIsTheWholeTextOfItsElement) {
    // The text of nested elements is joined in document order, "Pe", "bb", "l" and "e". The
    // unknown element Other is passed over without an error.
    SelfAdsMgr& mgr = Make(Catalogue(
        {"<Game><Name>Pe<b>bb<i>l</i></b>e</Name><Pacakge>com.p</Pacakge><Pacakge>com.q</Pacakge>"
         "<Weight> 2.5 </Weight><Icon><![CDATA[p<icon>]]></Icon><Other>x</Other></Game>"}));
    ASSERT_EQ(mgr.SelfAdsList().size(), 1U);
    const SelfAd& ad = *mgr.SelfAdsList()[0];
    EXPECT_EQ(ad.Name, "Pebble");
    EXPECT_EQ(ad.Pacakge, "com.q");  // the later one wins
    // Blanks around the number are ignored.
    EXPECT_EQ(ad.Weight, 2.5F);
    // Markup inside CDATA is plain text, so the angle brackets survive.
    EXPECT_EQ(ad.Icon, "p<icon>");
    EXPECT_FALSE(ad.Image);  // unset stays null
    // The comment splits the text into two nodes; both count, giving 12 and not 1.
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(
                  "<GamesConfig><Version>1<!-- one -->2</Version><Games/></GamesConfig>"),
              12);
}

TEST_F(SelfAdsCatalogueTest, TotalWeightOfLocalGamesAloneAndOfNone) {
    SelfAdsMgr& mgr = Make(Catalogue({Game("A", "com.a", "3"), Game("B", "com.b", "4")}));
    EXPECT_EQ(mgr.TotalWeight(), 7);
    // The total follows the list as it stands now, so emptying the list takes it from 7 to 0
    // without a parse.
    mgr.SelfAdsList().clear();
    EXPECT_EQ(mgr.TotalWeight(), 0);
}

// Parsing adds games one at a time, so a fault in the third game leaves the first two usable. The
// games after the fault are not read, even when they are well formed.
TEST_F(SelfAdsCatalogueTest, AFaultStopsTheParseWhereItIsAndKeepsWhatWasListed) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> listed;
        const char* error;  // in the logged error
    };
    // The faults run from a single field up to the document itself: a bad game keeps those before
    // it, while broken XML, a wrong root or a missing Games element lists nothing. A weight of
    // 1e99 is refused because it does not fit a float.
    const std::vector<Case> cases = {
        {"weight abc in the third game",
         Catalogue({Game("A", "com.a", "1"), Game("B", "com.b", "1"), Game("C", "com.c", "abc"),
                    Game("D", "com.d", "1")}),
         {"A", "B"},
         "is not a finite decimal number"},
        {"a comment between two games",
         Catalogue({Game("A", "com.a", "1"), "<!-- gone -->", Game("B", "com.b", "1")}),
         {"A"},
         "A child of Games is not an element"},
        {"the second game without Pacakge",
         Catalogue({Game("A", "com.a", "1"), Game("B", "", "1"), Game("C", "com.c", "1")}),
         {"A"},
         "A game has no Pacakge"},
        {"loose text in a game",
         Catalogue({Game("A", "com.a", "1"), Game("B", "com.b", "1", "loose")}),
         {"A"},
         "A child of a game element is not an element"},
        {"loose text before a game's fields",
         "<GamesConfig><Games>" + Game("A", "com.a", "1") +
             "<Game>loose<Name>B</Name><Pacakge>com.b</Pacakge></Game></Games></GamesConfig>",
         {"A"},
         "A game element holds loose text"},
        {"loose text first in Games",
         "<GamesConfig><Games>loose" + Game("A", "com.a", "1") + "</Games></GamesConfig>",
         {},
         "Games holds loose text"},
        {"malformed XML", "<GamesConfig><Games><Game>", {}, "at offset"},
        {"another root", "<Catalogue><Games/></Catalogue>", {}, "not GamesConfig"},
        {"no Games",
         "<GamesConfig><Version>1</Version></GamesConfig>",
         {},
         "No element GamesConfig/Games"},
        {"an infinite weight",
         Catalogue({Game("A", "com.a", "1e99")}),
         {},
         "is not a finite decimal number"},
    };
    // An empty but valid catalogue lets the manager start without a fault of its own.
    SelfAdsMgr& mgr = Make(Catalogue({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Events and games of the case before are dropped, so the exact counts below belong to
        // this case alone.
        ResetAnalytics();
        engine::LogCapture log;
        mgr.SelfAdsList().clear();
        mgr.ParsingLocalXMLData(c.text);
        EXPECT_EQ(Names(mgr.SelfAdsList()), c.listed);
        // One fault gives one error line; it must not be reported again on the way out.
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "SelfAds: "), 1U);
        EXPECT_TRUE(log.Contains(c.error));
        auto names = Waiting();
        // The failure is sent twice, first under the short name and then with the error's type
        // added.
        ASSERT_EQ(names.size(), 2U);
        EXPECT_EQ(names[0], "SelfAds_ParsingXMLData_Failed");
        EXPECT_TRUE(names[1].starts_with("SelfAds_ParsingXMLData_Failed_VelSDK.")) << names[1];
    }
}

// A version that cannot be read counts as -1, and so does a missing saved file. Version 0 is
// therefore taken on a first start (0 > -1), while a text without a version is not (-1 > -1 is
// false).
TEST_F(SelfAdsCatalogueTest, ARemoteCatalogueIsTakenOnlyWithAStrictlyGreaterVersion) {
    struct Case {
        const char* what;
        int saved;    // version of the saved file; -1: no file
        int offered;  // -1: no Version element
        bool taken;
    };
    const std::vector<Case> cases = {
        {"3 against 3", 3, 3, false},    {"4 against 3", 3, 4, true},
        {"0 with no file", -1, 0, true}, {"no Version with no file", -1, -1, false},
        {"2 against 3", 3, 2, false},
    };
    SelfAdsMgr& mgr = Make(Catalogue({Game("L", "com.l", "1")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file saved by the case before would change the version compared against.
        std::filesystem::remove(world.dataDir() / SelfAdsMgr::RemoteSelfAdsXMLData);
        // With -1 this text is built but not saved, so the case runs without a file.
        std::string old = Catalogue({Game("Old", "com.old", "1")}, c.saved);
        if (c.saved >= 0) mgr.SaveRemoteSelfAdsXMLData(old);
        // Emptied so that a refused catalogue shows as an empty list and not as the games of an
        // earlier case.
        mgr.RemoteSelfAdsList().clear();
        ResetAnalytics();
        engine::LogCapture log;
        std::string offered = Catalogue({Game("New", "com.new", "2")}, c.offered);
        mgr.HandleRemoteSelfGamesConfig(offered);

        EXPECT_TRUE(
            log.Contains("SelfAds: curRemoteSelfAdsXMLDataVersion: " + std::to_string(c.saved)));
        EXPECT_TRUE(
            log.Contains("SelfAds: remoteSelfAdsXMLDataVersion: " + std::to_string(c.offered)));
        // Taken, the file holds the offered text byte for byte; refused, it is left as it was, or
        // still absent.
        EXPECT_EQ(Saved(), c.taken ? offered : (c.saved >= 0 ? old : ""));
        EXPECT_EQ(Names(mgr.RemoteSelfAdsList()),
                  c.taken ? std::vector<std::string>{"New"} : std::vector<std::string>{});
        // The event name ends in the version that was taken, and a refusal sends none.
        EXPECT_EQ(CountEvents("SelfAds_UpdateRemoteSelfAdsXMLData_" + std::to_string(c.offered)),
                  c.taken ? 1U : 0U);
        // The short name and the full one.
        EXPECT_EQ(CountEvents("SelfAds_GetSelfAdsXMLDataVersion_Failed"), c.offered < 0 ? 2U : 0U);
        if (c.taken) {
            // The local game weighs 1, so the first remote range starts there.
            EXPECT_EQ(mgr.RemoteSelfAdsList()[0]->WeightStart, 1);
        }
    }
    // A null text leaves the list alone; the last case was refused, so it is still empty.
    mgr.HandleRemoteSelfGamesConfig(std::nullopt);  // nothing at all
    EXPECT_EQ(Names(mgr.RemoteSelfAdsList()), std::vector<std::string>{});
}

// The value must be a whole number that fits 32 bits, with blanks and a sign allowed: 2147483647
// is read, and one more gives -1. Since -1 also stands for "unreadable", a caller cannot tell a
// failure from a written -1.
TEST_F(SelfAdsCatalogueTest, VersionsReadTheWholeTextAsA32BitInteger) {
    SelfAdsMgr& mgr = Make(Catalogue({}));
    auto doc = [](const std::string& v) {
        return "<GamesConfig><Version>" + v + "</Version><Games/></GamesConfig>";
    };
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(doc(" +7\n")), 7);
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(doc("-12")), -12);
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(doc("2147483647")), 2147483647);
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(doc("2147483648")), -1);
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(doc("1.5")), -1);
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(doc("")), -1);
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion("not xml"), -1);
    EXPECT_EQ(mgr.GetSelfAdsXMLDataVersion(std::nullopt), -1);
}

TEST_F(SelfAdsCatalogueTest, AnAcceptedTextThatFailsToParseIsStillSavedAndTheNextStartReadsIt) {
    SelfAdsMgr& mgr = Make(Catalogue({Game("L", "com.l", "4")}));
    // The version is readable, so the text is accepted, but R2's weight is not a number and the
    // parse stops after R1.
    std::string broken = Catalogue({Game("R1", "com.r1", "6"), Game("R2", "com.r2", "x")}, 5);
    mgr.HandleRemoteSelfGamesConfig(broken);
    // The text is saved whole although only part of it could be used.
    EXPECT_EQ(Saved(), broken);
    EXPECT_EQ(Names(mgr.RemoteSelfAdsList()), std::vector<std::string>{"R1"});

    // Makes the engine anew over the same data folder, as a second start of the game would. `mgr`
    // belongs to the world before it, so the manager has to be fetched again.
    world.Restart();
    // The main-thread helper and the picture loaders belonged to the old world and must be made
    // for the new one before the manager starts.
    VelSDK::Tools::MainThread::Instance();
    engine::RegisterPictureLoaders(world->resources());
    SelfAdsMgr& again = SelfAdsMgr::Instance();
    EXPECT_EQ(Names(again.SelfAdsList()), std::vector<std::string>{"L"});
    EXPECT_EQ(Names(again.RemoteSelfAdsList()), std::vector<std::string>{"R1"});
    // L weighs 4 and R1 weighs 6, so the total is 10; the dropped R2 adds nothing.
    EXPECT_EQ(again.TotalWeight(), 10);
    EXPECT_EQ(again.CurRemoteSelfAdsXMLDataVersion(), 5);
}

// The version and the games should come from one parse of the fetched text, and the saved version
// should be remembered instead of being read from the file for each comparison.
TEST_F(SelfAdsCatalogueTest, EachFetchParsesTheFetchedCatalogueOnceAndNothingElse) {
    SelfAdsMgr& mgr = Make(Catalogue({Game("L", "com.l", "1")}));
    auto parses = [](SelfAdsMgr& m, const std::string& text) {
        // The counter covers every document loaded so far, so the difference is taken around a
        // single call.
        uint64_t before = VelSDK::SelfAds::SelfAdsXml::DocumentsLoaded();
        m.HandleRemoteSelfGamesConfig(text);
        return VelSDK::SelfAds::SelfAdsXml::DocumentsLoaded() - before;
    };
    std::string v1 = Catalogue({Game("A", "com.a", "2")}, 1);
    std::string v2 = Catalogue({Game("B", "com.b", "2"), Game("C", "com.c", "3")}, 2);
    EXPECT_EQ(parses(mgr, v1), 1U);  // taken with no saved file
    EXPECT_EQ(Names(mgr.RemoteSelfAdsList()), std::vector<std::string>{"A"});
    // Version 1 against 1 is refused, yet the text must be parsed once to learn its version.
    EXPECT_EQ(parses(mgr, v1), 1U);  // the same again: the saved version is known
    EXPECT_EQ(parses(mgr, v2), 1U);
    EXPECT_EQ(Saved(), v2);
    EXPECT_EQ(Names(mgr.RemoteSelfAdsList()), (std::vector<std::string>{"B", "C"}));

    // After a restart, the start reads the saved file and the fetches parse only their text.
    world.Restart();
    VelSDK::Tools::MainThread::Instance();
    engine::RegisterPictureLoaders(world->resources());
    SelfAdsMgr& again = SelfAdsMgr::Instance();
    // Counted from after the manager's start, so the start's own read of the saved file is not
    // included.
    EXPECT_EQ(parses(again, v2), 1U);
    EXPECT_EQ(Names(again.RemoteSelfAdsList()), (std::vector<std::string>{"B", "C"}));

    // A saved file changed by someone else is read again.
    world.dir().Write("data/RemoteSelfAdsXMLData",
                      Catalogue({Game("Longer name", "com.d", "1")}, 7));
    engine::LogCapture log;
    // One parse is for the offered text and one for the changed file. The file now holds version
    // 7, so the offered 6 is refused.
    EXPECT_EQ(parses(again, Catalogue({Game("E", "com.e", "1")}, 6)), 2U);
    EXPECT_TRUE(log.Contains("SelfAds: curRemoteSelfAdsXMLDataVersion: 7"));
    // Reading the changed file again gives only its version: the games in memory stay those loaded
    // at the start.
    EXPECT_EQ(Names(again.RemoteSelfAdsList()), (std::vector<std::string>{"B", "C"}));
}

// The shipped catalogue is read first, and a failure there ends the start. The saved remote
// catalogue is valid but is not reached, so both lists stay empty.
TEST_F(SelfAdsCatalogueTest, WithoutTheShippedCatalogueInitFailsAndLeavesTheSavedOneUnread) {
    world.dir().Write("data/RemoteSelfAdsXMLData", Catalogue({Game("R", "com.r", "1")}, 2));
    engine::LogCapture log;
    SelfAdsMgr& mgr = Make(nullptr);
    EXPECT_TRUE(mgr.SelfAdsList().empty());
    EXPECT_TRUE(mgr.RemoteSelfAdsList().empty());
    // Logged at the Info level, so a search among the errors would not find it.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "SelfAds: Init Error: "), 1U);
    EXPECT_EQ(CountEvents("InitSDK_InitSelfAds_Failed"), 2U);  // the short and the full name
    EXPECT_EQ(CountEvents("InitSDK_InitSelfAds_Success"), 0U);
}

// A panel may hold a record across a fetch. The pointer shares ownership and a new parse makes new
// records, so the held one keeps both its life and its fields.
TEST_F(SelfAdsCatalogueTest, RecordsHandedOutOutliveTheReParseThatDropsThem) {
    SelfAdsMgr& mgr = Make(Catalogue({}));
    mgr.ParsingRemoteXMLData(Catalogue({Game("Kept", "com.kept", "3")}, 1));
    SelfAdPtr held = mgr.RemoteSelfAdsList().at(0);
    mgr.ParsingRemoteXMLData(Catalogue({Game("Next", "com.next", "3")}, 2));
    EXPECT_EQ(Names(mgr.RemoteSelfAdsList()), std::vector<std::string>{"Next"});
    EXPECT_EQ(held->Name, "Kept");
    EXPECT_EQ(held->Pacakge, "com.kept");
}

// --- pictures of remote games

std::string RemoteGame(const std::string& name, const std::string& icon, const std::string& iconUrl,
                       const std::string& image = "", const std::string& imageUrl = "") {
    // The package is made from the name, so differently named games do not collide.
    std::string out = "<Game><Name>" + name + "</Name><Pacakge>com." + name + "</Pacakge>";
    out += "<Icon>" + icon + "</Icon><IconURL>" + iconUrl + "</IconURL>";
    // An empty image name or address leaves its element out, so the field stays unset; the icon's
    // two elements are written even when empty.
    if (!image.empty()) out += "<Image>" + image + "</Image>";
    if (!imageUrl.empty()) out += "<ImageURL>" + imageUrl + "</ImageURL>";
    return out + "<Weight>1</Weight></Game>";
}

// A file that already exists is not fetched again, whatever address the catalogue gives for it. A
// reply is stored only when it succeeded and holds a picture.
TEST_F(SelfAdsCatalogueTest, PicturesAreFetchedOnceAndAFailureOrANonPictureWritesNothing) {
    server.ServeText("/a_icon.png", PngBytes(8, 8), "image/png");
    server.ServeText("/a_image.png", PngBytes(16, 9), "image/png");
    server.ServeText("/page.html", "<html>not found</html>", "text/html");
    SelfAdsMgr& mgr = Make(Catalogue({}));
    mgr.ParsingRemoteXMLData(Catalogue({RemoteGame("a", "a_icon.png", server.url("/a_icon.png"),
                                                   "a_image.png", server.url("/a_image.png")),
                                        RemoteGame("b", "b_icon.png", server.url("/missing.png"),
                                                   "b_image.png", server.url("/page.html"))},
                                       1));
    auto file = [&](const char* name) { return world.dataDir() / name; };
    // Four requests, an icon and an image for each of two games. The request count alone would not
    // do, since a request is received before its reply has been handled.
    ASSERT_TRUE(
        PumpUntil([&] { return server.received().size() == 4 && web->pendingCount() == 0; }));
    // A few more frames give the replies' handlers time to write, or wrongly write, their files.
    Frames(3);
    EXPECT_TRUE(std::filesystem::exists(file("a_icon.png")));
    // The stored file is the reply's bytes unchanged.
    EXPECT_EQ(world.dir().Read("data/a_image.png"), PngBytes(16, 9));
    EXPECT_FALSE(std::filesystem::exists(file("b_icon.png")));   // 404
    EXPECT_FALSE(std::filesystem::exists(file("b_image.png")));  // not a picture

    // A later catalogue that names the same files elsewhere fetches only what is still missing.
    server.ServeText("/b2_icon.png", PngBytes(4, 4), "image/png");
    mgr.ParsingRemoteXMLData(
        Catalogue({RemoteGame("a", "a_icon.png", server.url("/moved_icon.png")),
                   RemoteGame("b", "b_icon.png", server.url("/b2_icon.png"))},
                  2));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(file("b_icon.png")); }));
    // a_icon.png is already there, so its new address is not asked; b_icon.png failed before and
    // is tried again.
    EXPECT_EQ(server.requestCount("/moved_icon.png"), 0U);
    // The four requests from before plus the one for b2_icon.png.
    EXPECT_EQ(server.received().size(), 5U);
}

TEST_F(SelfAdsCatalogueTest, APictureNameThatIsNotAPlainFileNameIsRefused) {
    server.ServeText("/p.png", PngBytes(4, 4), "image/png");
    // The folder exists, so "sub/p.png" could be written if the name were let through; a missing
    // folder would hide that.
    std::filesystem::create_directories(world.dataDir() / "sub");
    // Names that climb out of the folder, go into one with either slash, stand for a folder, are
    // absolute, or hold a control character.
    const std::vector<std::string> names = {"../escape.png",
                                            "sub/p.png",
                                            "sub\\p.png",
                                            "..",
                                            ".",
                                            (world.dir().path() / "abs.png").string(),
                                            "tab\tname.png"};
    SelfAdsMgr& mgr = Make(Catalogue({}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        engine::LogCapture log;
        // Counts everything under the test's root and not just the data folder, because
        // "../escape.png" would land one level above it.
        auto before =
            std::distance(std::filesystem::recursive_directory_iterator(world.dir().path()),
                          std::filesystem::recursive_directory_iterator());
        mgr.ParsingRemoteXMLData(Catalogue({RemoteGame("h", name, server.url("/p.png"))}, 1));
        Frames(3);
        // The name is checked before any request is started, so the server is not contacted at
        // all.
        EXPECT_EQ(web->pendingCount(), 0U);
        EXPECT_EQ(server.received().size(), 0U);
        // One error, because the game names an icon but no image.
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "is not a plain file name"), 1U);
        auto after =
            std::distance(std::filesystem::recursive_directory_iterator(world.dir().path()),
                          std::filesystem::recursive_directory_iterator());
        EXPECT_EQ(after, before);
        // Its picture is the fallback, like one not downloaded yet.
        EXPECT_EQ(mgr.RemoteSelfAdsList().at(0)->GetSpriteIcon(), nullptr);
    }
    // XML itself cannot carry a NUL or another control character: such a catalogue is refused
    // whole, instead of having a name cut short at the NUL.
    for (const std::string name : {"nul&#0;name.png", "bad&#x1;name.png", "raw\x01name.png"}) {
        SCOPED_TRACE(name);
        engine::LogCapture log;
        mgr.ParsingRemoteXMLData(Catalogue({RemoteGame("h", name, server.url("/p.png"))}, 1));
        Frames(3);
        // Unlike a bad file name, this is a fault of the document, so no game is listed.
        EXPECT_TRUE(mgr.RemoteSelfAdsList().empty());
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "SelfAds: A c"), 1U);
        EXPECT_EQ(web->pendingCount() + server.received().size(), 0U);
    }
}

// A remote game's picture names its file: never one of the game's own files, which the picture
// would replace (or plant where there is none yet), and only a picture's name.
TEST_F(SelfAdsCatalogueTest, APictureCanNeverTakeTheNameOfOneOfTheGameOwnFiles) {
    server.ServeText("/p.png", PngBytes(4, 4), "image/png");
    // Two of the names tried below already exist, so both replacing a file and planting a new one
    // are covered.
    world.dir().Write("data/RemoteSelfAdsXMLData", "<GamesConfig/>");
    world.dir().Write("data/settings.json", "{}");
    SelfAdsMgr& mgr = Make(Catalogue({}));
    // Lists each file with its size, sorted because a folder is read in no fixed order. A replaced
    // file shows up as a changed size, a planted one as a new entry.
    auto listing = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(world.dataDir()))
            out.push_back(e.path().filename().string() + ":" + std::to_string(e.file_size()));
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = listing();
    // Besides exact names, the list holds another letter case, a side file with an added ending,
    // an ending that is not an accepted picture type, and a name with no ending.
    for (const std::string name :
         {"RemoteSelfAdsXMLData", "remoteselfadsxmldata", "RemoteSelfAdsXMLData.corrupt",
          "fileprefs.json", "playerprefs.json", "analytics.db", "analytics.db-shm", "instance.lock",
          "settings.json", "remote_config.json", "WL.wat", "arrow.log", "icon.svg", "icon"}) {
        SCOPED_TRACE(name);
        engine::LogCapture log;
        mgr.ParsingRemoteXMLData(Catalogue(
            {RemoteGame("h", name, server.url("/p.png"), name, server.url("/p.png"))}, 1));
        Frames(3);
        // Neither the icon nor the image may start a request, although both addresses would answer
        // with a valid picture.
        EXPECT_EQ(web->pendingCount() + server.received().size(), 0U);
        // One error for the icon and one for the image, since both use the name.
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "SelfAds: picture file name '" + name + "'"),
                  2U);
        EXPECT_EQ(mgr.RemoteSelfAdsList().at(0)->GetSpriteIcon(), nullptr);
        EXPECT_EQ(listing(), before);
    }
    // The names the shipped catalogues use.
    for (const std::string name : {"orchard_dash_icon.png", "orchard_dash_image.jpg"})
        EXPECT_EQ(engine::CataloguePictureNameProblem(name), "") << name;
}

TEST_F(SelfAdsCatalogueTest, SpritesComeFromTheFileOrResourceElseTheFallback) {
    // The default icon is the fallback for each icon that cannot be shown. No default image is
    // written, so an image ends with no sprite at all.
    world.WriteResource("SelfAds/Image/DefaultIcon.png", PngBytes(3, 3));
    world.WriteResource("SelfAds/Image/L_icon.png", PngBytes(5, 5));
    SelfAdsMgr& mgr = Make(Catalogue({Game("L", "com.l", "1"), Game("M", "com.m", "1")}));
    // Turns a missing sprite into a readable name, so the comparisons below need no null checks of
    // their own.
    auto name = [](const std::shared_ptr<engine::Sprite>& s) {
        return s ? s->name() : std::string("<none>");
    };
    EXPECT_EQ(name(mgr.SelfAdsList()[0]->GetSpriteIcon()), "SelfAds/Image/L_icon");
    // M names an icon that was not shipped, so it gets the default.
    EXPECT_EQ(name(mgr.SelfAdsList()[1]->GetSpriteIcon()), "SelfAds/Image/DefaultIcon");
    EXPECT_EQ(name(mgr.SelfAdsList()[1]->GetSpriteImage(SelfAd::DefaultImage2)), "<none>");

    mgr.ParsingRemoteXMLData(Catalogue({RemoteGame("r", "r_icon.png", "")}, 1));
    const SelfAd& remote = *mgr.RemoteSelfAdsList()[0];
    EXPECT_EQ(name(remote.GetSpriteIcon()), "SelfAds/Image/DefaultIcon");  // not downloaded yet

    // The file arrives after the parse, as a finished download would, and the same record picks it
    // up on its next call.
    world.dir().Write("data/r_icon.png", PngBytes(12, 7));
    auto sprite = remote.GetSpriteIcon();
    ASSERT_NE(sprite, nullptr);
    // The picture's own size is kept, 12 by 7, and the sprite covers the whole of it.
    EXPECT_EQ(sprite->texture()->width(), 12);
    EXPECT_EQ(sprite->rect().height, 7);
    EXPECT_EQ(sprite->pivot(), engine::Vec2(0, 0));
    // Two calls give two sprites, so a caller that compares pointers must keep the first one.
    EXPECT_NE(remote.GetSpriteIcon(), sprite);  // decoded anew on every call

    // Bytes that do not decode, or a picture past the engine's limits, show the fallback too.
    world.dir().Write("data/r_icon.png", "GIF89a not a picture we read");
    EXPECT_EQ(name(remote.GetSpriteIcon()), "SelfAds/Image/DefaultIcon");
    std::string huge = PngBytes(2, 2);
    // In a PNG the width is stored in bytes 16 to 19, highest byte first, after the 8-byte
    // signature and the chunk's length and type. 0x1388 is 19 * 256 + 136 = 5000.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = static_cast<char>(0x88);  // 5000 wide
    world.dir().Write("data/r_icon.png", huge);
    EXPECT_EQ(name(remote.GetSpriteIcon()), "SelfAds/Image/DefaultIcon");
}

TEST_F(SelfAdsCatalogueTest, InitSDKMakesTheManagerAndHandsItTheFetchedCatalogue) {
    server.ServeText("/k_icon.png", PngBytes(6, 6), "image/png");
    world.WriteResource("SelfAds/SelfAds.xml", Catalogue({Game("Local", "com.local", "5")}));
    std::string remote = Catalogue({RemoteGame("k", "k_icon.png", server.url("/k_icon.png"))}, 3);
    // In this world the fetched configuration comes from this file; the catalogue travels inside
    // it as a JSON string.
    world.dir().Write("assets/StreamingAssets/RemoteConfig.json",
                      nlohmann::json{{"SelfGamesConfig", remote}}.dump());
    // Hands the SDK a way to make the manager, so this must come before InitSDK.
    SelfAdsMgr::Register();
    engine::LogCapture log;
    VelSDK::SDKMgr::Instance().InitSDK(nullptr, nullptr);
    ASSERT_NE(SelfAdsMgr::InstanceOrNull(), nullptr);  // made during InitSDK, before the fetch
    SelfAdsMgr& mgr = SelfAdsMgr::Instance();
    EXPECT_EQ(Names(mgr.SelfAdsList()), std::vector<std::string>{"Local"});
    EXPECT_EQ(VelSDK::SDKMgr::Instance().SelfAdsMgr(), &mgr);

    // The picture is the last link in the chain: fetch, version check, save, parse, download. Once
    // it exists, the earlier results can be checked without more waiting.
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(world.dataDir() / "k_icon.png"); }));
    EXPECT_EQ(Names(mgr.RemoteSelfAdsList()), std::vector<std::string>{"k"});
    EXPECT_EQ(Saved(), remote);
    EXPECT_TRUE(log.Contains("Firebase: RemoteSelfGamesConfig:<?xml"));
    // The provider outlives this test's world, so it is taken out again; otherwise a later InitSDK
    // would still use it.
    VelSDK::SDKMgr::SetSelfAdsProvider({});
}

// A 3,600-game catalogue once rotated the log away: a fetch keeps its lines within a bound and
// says how much it left out.
TEST_F(SelfAdsCatalogueTest, AFetchedCatalogueOfThousandsOfGamesTakesABoundedShareOfTheLog) {
    world.WriteResource("SelfAds/SelfAds.xml", Catalogue({Game("Local", "com.local", "5")}));
    std::vector<std::string> games;
    // The names carry their index, so the log can be searched for the first and the last game.
    for (int i = 0; i < 3600; ++i)
        games.push_back(Game("Game" + std::to_string(i), "com.many.g" + std::to_string(i), "1"));
    std::string remote = Catalogue(games, 4);
    world.dir().Write("assets/StreamingAssets/RemoteConfig.json",
                      nlohmann::json{{"SelfGamesConfig", remote}}.dump());
    SelfAdsMgr::Register();
    engine::LogCapture log;
    VelSDK::SDKMgr::Instance().InitSDK(nullptr, nullptr);
    SelfAdsMgr& mgr = SelfAdsMgr::Instance();
    // Every game must still be listed: the bound applies to the log lines and not to the
    // catalogue.
    ASSERT_TRUE(PumpUntil([&] { return mgr.RemoteSelfAdsList().size() == 3600; }));
    // Adds up the text of each captured message, from the SDK start as well as from the fetch.
    size_t bytes = 0;
    for (const std::string& line : log.messages())
        bytes += line.size();
    // The bound is 65,536 bytes however long the catalogue is; its size is printed on failure for
    // comparison.
    EXPECT_LT(bytes, size_t{64} * 1024) << remote.size() << " bytes of catalogue";
    EXPECT_TRUE(log.Contains("Firebase: Fetching Data: <?xml"));
    EXPECT_TRUE(log.Contains("Firebase: RemoteSelfGamesConfig:<?xml"));
    EXPECT_TRUE(log.Contains("SelfAds: Remote Game: ,SelfAds: Name: Game0 ,"));
    // The log keeps the beginning and drops the rest, so the first game is named and the last is
    // not.
    EXPECT_FALSE(log.Contains("SelfAds: Name: Game3599 ,"));
    // The left-out lines are summed up in one message for the whole fetch, not one for each game.
    EXPECT_EQ(log.Count("Firebase: the fetched configuration: "), 1U);
    EXPECT_TRUE(log.Contains(" more lines were not logged (too much text)"));
    VelSDK::SDKMgr::SetSelfAdsProvider({});
}

}  // namespace
