// [SDK][SelfAds] the weighted pick, the show operations (orientation, cached panels, events,
// the remove-ads switch) and the icon and banner buttons with their anchoring.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/selfads/RectTransformExtensions.h"
#include "tests/sdk/selfads/SelfAdsTestSupport.h"
#include "tests/sdk/selfads/SelfAdsWorld.h"

namespace {

using selfadstest::Catalogue;
using selfadstest::Game;
using VelSDK::Ad::AdState;
using VelSDK::SelfAds::AnchorPresets;
using VelSDK::SelfAds::RectTransformExtensions;
using VelSDK::SelfAds::SdkSelfAds;
using VelSDK::SelfAds::SelfAdPtr;
using VelSDK::SelfAds::SelfAdsMgr;

// Fills the manager with short lists of weights, so each test states just the numbers that decide
// a pick. The generated names tell where a pick came from: an L name is a local game, an R name a
// remote one, and the digit is its place in that list.
class SelfAdsPickTest : public selfadstest::SelfAdsWorld {
  protected:
    // The manager with these local and remote games (named L0.., R0..).
    SelfAdsMgr& With(const std::vector<std::string>& local,
                     const std::vector<std::string>& remote) {
        SelfAdsMgr& mgr = Mgr();
        // The table test below calls this once per case, so the list is emptied before the next
        // case's games are parsed.
        mgr.SelfAdsList().clear();
        std::vector<std::string> games;
        for (size_t i = 0; i < local.size(); ++i)
            games.push_back(Game("L" + std::to_string(i), "com.l" + std::to_string(i), local[i]));
        mgr.ParsingLocalXMLData(Catalogue(games));
        games.clear();
        for (size_t i = 0; i < remote.size(); ++i)
            games.push_back(Game("R" + std::to_string(i), "com.r" + std::to_string(i), remote[i]));
        // No remote weights means no remote text at all, not a catalogue with zero games. A remote
        // catalogue carries version 1, while the local one above is built without a Version
        // element.
        mgr.ParsingRemoteXMLData(remote.empty() ? std::optional<std::string>()
                                                : Catalogue(games, 1));
        return mgr;
    }
    static std::string NameAt(SelfAdsMgr& mgr, int value) {
        SelfAdPtr ad = mgr.GetSelfAdAt(value);
        return ad ? VelSDK::SelfAds::SelfAd::Str(ad->Name) : "<none>";
    }
};

// The weights lie end to end as ranges, local games first and remote ones after them. With weights
// 10 and 20, draws 0 to 9 fall in L0 and draws 10 to 29 in L1. When no range holds the draw, as
// with all weights 0, the first game is the answer.
TEST_F(SelfAdsPickTest, EachDrawGivesTheGameWhoseRangeHoldsItElseTheFirstGame) {
    struct Case {
        const char* what;
        std::vector<std::string> local, remote;
        int max;                         // the draws are 0 .. max - 1
        std::vector<std::string> picks;  // by draw
    };
    auto repeat = [](const char* name, int n) { return std::vector<std::string>(n, name); };
    std::vector<std::string> thirty = repeat("L0", 10);
    for (const auto& s : repeat("L1", 20))
        thirty.push_back(s);
    std::vector<std::string> remoteHits = repeat("L0", 10);
    for (const auto& s : repeat("R0", 10))
        remoteHits.push_back(s);
    // The max of a case is its total weight cut to a whole number, but at least 1, so a total of
    // 0.7 or 0 still has the single draw 0. For 2.2, 0.6 and 3 the ranges end at 2.2, 2.8 and 5.8:
    // draws 0 to 2 give L0, no whole number lies between 2.2 and 2.8, and draws 3 and 4 give L2.
    const std::vector<Case> cases = {
        {"total 30", {"10", "20"}, {}, 30, thirty},
        {"total 1", {"0.5", "0.5"}, {}, 1, {"L0"}},
        {"total 0.7: the draw is 0, the first range holding it", {"0", "0.7"}, {}, 1, {"L1"}},
        {"all weights 0", {"0", "0"}, {}, 1, {"L0"}},
        {"a range without a whole number is never drawn",
         {"2.2", "0.6", "3"},
         {},
         5,
         {"L0", "L0", "L0", "L2", "L2"}},
        {"remote hits", {"10"}, {"10"}, 20, remoteHits},
        {"no local games: the first remote game", {}, {"0"}, 1, {"R0"}},
        {"both lists empty", {}, {}, 1, {"<none>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelfAdsMgr& mgr = With(c.local, c.remote);
        std::vector<std::string> got;
        got.reserve(c.max);
        // Every possible draw is tried in order, so the whole split between games is checked
        // without relying on chance.
        for (int v = 0; v < c.max; ++v)
            got.push_back(NameAt(mgr, v));
        EXPECT_EQ(got, c.picks);
        // The draw itself never leaves 0 .. max - 1.
        std::set<int> drawn;
        // Negative seeds are included because a plain remainder of a negative number would be
        // negative. The set is sorted, so its first and last entries are the smallest and largest
        // draw; the checks below also require that both ends are really reached.
        for (int32_t seed = -500; seed < 500; ++seed)
            drawn.insert(SelfAdsMgr::DrawWeight(seed, mgr.TotalWeight()));
        EXPECT_EQ(*drawn.begin(), 0);
        EXPECT_EQ(*drawn.rbegin(), c.max - 1);
    }
}

// Runs on the normal seed source, unlike the picture tests below, which set their own, so it also
// shows that repeated picks do not keep giving the same game.
TEST_F(SelfAdsPickTest, APickLogsItsTotalDrawAndResultAndTakesAFreshSeed) {
    SelfAdsMgr& mgr = With({"10"}, {"10"});
    engine::LogCapture log;
    std::set<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.insert(VelSDK::SelfAds::SelfAd::Str(mgr.GetSelfAd()->Name));
    EXPECT_EQ(names, (std::set<std::string>{"L0", "R0"}));  // 40 draws: both, but for 2^-39
    EXPECT_EQ(log.Count("SelfAds: TotalWeight:20"), 40U);
    EXPECT_EQ(log.Count("SelfAds: Random Weight Value:"), 40U);
    // The two counts are added because the split between local and remote is random; just their
    // sum, one result line per pick, is fixed.
    EXPECT_EQ(log.Count(" at Remote Config") + log.Count(" at Local Config"), 40U);
    EXPECT_TRUE(log.Contains("SelfAds: Get Self Ad:R0 at Remote Config"));

    std::set<int32_t> seeds;
    for (int i = 0; i < 8; ++i)
        seeds.insert(SelfAdsMgr::GetRandomSeed());
    // Two seeds may be equal by chance, so the test asks only that the eight are not all the same.
    EXPECT_GT(seeds.size(), 1U);
}

// Games named after shipped pictures ("orchard_dash" has "orchard_dash_icon" and
// "orchard_dash_image" built in) have their pictures; a remote game (`Remote`: its pictures are
// files, named as pictures) has them once both files are in the data folder.
class SelfAdsPickPicturesTest : public SelfAdsPickTest {
  protected:
    // Builds an ordinary game element and swaps its picture names for file names ending in .png.
    // The search text must match what Game() writes exactly: if that markup changes, find() fails
    // and replace() throws std::out_of_range.
    static std::string Remote(const std::string& name, const std::string& package,
                              const std::string& weight) {
        std::string game = Game(name, package, weight);
        const std::string shipped =
            "<Icon>" + name + "_icon</Icon><Image>" + name + "_image</Image>";
        game.replace(game.find(shipped), shipped.size(),
                     "<Icon>" + name + "_icon.png</Icon><Image>" + name + "_image.png</Image>");
        return game;
    }
    // Writes both files of a game, since one alone does not make it ready. The names must match
    // those that Remote() puts in the catalogue.
    void PutPictures(const std::string& name) {
        for (const char* part : {"_icon.png", "_image.png"})
            world.dir().Write("data/" + name + part, selfadstest::PngBytes(12, 8));
    }
    // The games of `picks` picks, the seed running from 0.
    std::multiset<std::string> Picks(SelfAdsMgr& mgr, int picks) {
        int32_t seed = 0;
        // The source holds a reference to the local seed, so it must be taken out again before
        // this method returns; a later pick would otherwise read a dead variable. Counting up from
        // 0 makes the result the same on each run.
        SelfAdsMgr::SetSeedSource([&seed] { return seed++; });
        std::multiset<std::string> got;
        for (int i = 0; i < picks; ++i) {
            SelfAdPtr ad = mgr.GetSelfAd();
            // The suffix keeps a local and a remote record apart even if they have the same name.
            got.insert(VelSDK::SelfAds::SelfAd::Str(ad->Name) + (ad->IsRemote ? "@remote" : ""));
        }
        SelfAdsMgr::SetSeedSource({});
        return got;
    }
};

// Weights are 10 for the local game, 90 for "far" and 10 for "near". Without its pictures the
// heaviest game must get nothing, which a draw over all three weights would make very unlikely in
// 200 picks.
TEST_F(SelfAdsPickPicturesTest, AGameWithoutItsPicturesIsNotPickedWhileOneWithPicturesIs) {
    SelfAdsMgr& mgr = Mgr();
    mgr.SelfAdsList().clear();
    mgr.ParsingLocalXMLData(Catalogue({Game("orchard_dash", "com.o", "10")}));
    mgr.ParsingRemoteXMLData(
        Catalogue({Remote("far", "com.far", "90"), Remote("near", "com.near", "10")}, 1));
    PutPictures("near");
    std::multiset<std::string> got = Picks(mgr, 200);
    EXPECT_EQ(got.count("far@remote"), 0U);
    EXPECT_GT(got.count("orchard_dash"), 0U);
    EXPECT_GT(got.count("near@remote"), 0U);

    // Once its pictures are downloaded it takes its share.
    PutPictures("far");
    // With its pictures "far" holds 90 of 110, about 164 of 200 picks, so more than 100 leaves a
    // wide margin.
    EXPECT_GT(Picks(mgr, 200).count("far@remote"), 100U);

    // With no pictures anywhere the pick still gives a game.
    mgr.SelfAdsList().clear();
    mgr.ParsingRemoteXMLData(Catalogue({Remote("gone", "com.gone", "5")}, 2));
    // The lack of pictures rules a game out only while another game has them; here the sole game
    // is returned each time instead of null.
    EXPECT_EQ(Picks(mgr, 3),
              (std::multiset<std::string>{"gone@remote", "gone@remote", "gone@remote"}));
}

// The package is what makes two records one game: "kite_harbor" and "kite_remote" have different
// names but share "com.kite". Which record stands for the game depends on whether the remote
// pictures are there.
TEST_F(SelfAdsPickPicturesTest, AGameInBothListsIsOneGameItsRemoteRecordPreferred) {
    SelfAdsMgr& mgr = Mgr();
    mgr.SelfAdsList().clear();
    mgr.ParsingLocalXMLData(Catalogue(
        {Game("kite_harbor", "com.kite", "10"), Game("orchard_dash", "com.orchard", "10")}));
    mgr.ParsingRemoteXMLData(Catalogue({Remote("kite_remote", "com.kite", "10")}, 1));

    // Its remote pictures not downloaded yet: the shipped record stands for the game.
    EXPECT_EQ(Picks(mgr, 100).count("kite_remote@remote"), 0U);

    PutPictures("kite_remote");
    // The capture starts after the first 100 picks, so the count at the end covers just the second
    // 100. A total of 30 there would mean that the game was counted once for each of its records.
    engine::LogCapture log;
    std::multiset<std::string> got = Picks(mgr, 100);
    EXPECT_EQ(got.count("kite_harbor"), 0U);
    EXPECT_GT(got.count("kite_remote@remote"), 0U);
    EXPECT_GT(got.count("orchard_dash"), 0U);
    // One game, one share of the draw.
    EXPECT_EQ(log.Count("SelfAds: TotalWeight:20"), 100U);
}

// Two tiles count as different when their packages differ, not just their names. "puddle_hop"
// shares "com.o" with "orchard_dash" to prove this: after either of them, only "lantern_keep" may
// fill the second tile.
TEST_F(SelfAdsPickPicturesTest, TheTwoTilesOfAPanelShowTwoDifferentGames) {
    SelfAdsMgr& mgr = Mgr();
    mgr.SelfAdsList().clear();
    mgr.ParsingLocalXMLData(
        Catalogue({Game("orchard_dash", "com.o", "95"), Game("lantern_keep", "com.l", "5"),
                   Game("puddle_hop", "com.o", "5")}));
    mgr.ParsingRemoteXMLData(std::nullopt);
    std::set<std::pair<std::string, std::string>> pairs;
    for (int32_t seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        // Every pick of a show draws the same number: the second tile must still differ.
        SelfAdsMgr::SetSeedSource([seed] { return seed; });
        auto check = [&](const SelfAdPtr& one, const SelfAdPtr& two) {
            // A failed ASSERT leaves only this lambda, which is enough to keep the lines below
            // from using a null ad; the loop itself goes on.
            ASSERT_TRUE(one && two);
            EXPECT_NE(VelSDK::SelfAds::SelfAd::Str(one->Pacakge),
                      VelSDK::SelfAds::SelfAd::Str(two->Pacakge));
            pairs.insert(
                {VelSDK::SelfAds::SelfAd::Str(one->Name), VelSDK::SelfAds::SelfAd::Str(two->Name)});
        };
        mgr.ShowMoreSelfAd(false, 10);
        auto& more = *world->FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>();
        check(more.imageSelfAd1(), more.imageSelfAd2());
        more.Hide();
        mgr.ShowFullSelfAds(nullptr, 10);
        auto& full = *world->FindObjectOfType<VelSDK::SelfAds::FullSelfAdsPanel>();
        check(full.imageSelfAd1(), full.imageSelfAd2());
        full.Hide();
        mgr.ShowRewardSelfAds(nullptr, nullptr, 10);
        // The reward show is read through the same panel object that was found for the full show.
        check(full.imageSelfAd1(), full.imageSelfAd2());
        full.Hide();
    }
    // Makes sure the usual outcome occurred: the heavy game first, then the light one from another
    // package, although both picks had the same seed.
    EXPECT_TRUE(pairs.contains({"orchard_dash", "lantern_keep"}));

    // A catalogue of one game fills both tiles with it.
    mgr.SelfAdsList().clear();
    mgr.ParsingLocalXMLData(Catalogue({Game("orchard_dash", "com.o", "1")}));
    // The seed source of the last round is still set here. It holds its seed by value, so it stays
    // valid after the loop.
    mgr.ShowMoreSelfAd(false, 10);
    auto& more = *world->FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>();
    // Compares the pointers, so both tiles must hold the very same record. With no second game to
    // choose, repeating it is preferred to an empty tile.
    EXPECT_EQ(more.imageSelfAd1(), more.imageSelfAd2());
}

// --- show operations

class SelfAdsShowTest : public selfadstest::SelfAdsWorld {};

// The screen size at the moment of the show chooses the layout: 720 x 1280 gives the vertical
// panel, and 900 x 900, with equal sides, the horizontal one.
TEST_F(SelfAdsShowTest, PanelsAreMadeOncePerOrientationAndASquareScreenIsLandscape) {
    world->app().SetScreenSize(720, 1280);
    Mgr().ShowMoreSelfAd(false, 10);
    auto* portrait = world->FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->name(), "MoreSelfAdsPanelVertical");
    EXPECT_TRUE(portrait->gameObject().persistent());
    Press(*portrait, "BtnClose");
    Mgr().ShowMoreSelfAd(false, 10);
    // Still one panel after a close and a second show, so closing keeps the panel for reuse.
    EXPECT_EQ(world->FindObjectsOfType<VelSDK::SelfAds::MoreSelfAdsPanel>(true).size(), 1U);

    world->app().SetScreenSize(900, 900);
    Mgr().ShowMoreSelfAd(true, 10);
    auto panels = world->FindObjectsOfType<VelSDK::SelfAds::MoreSelfAdsPanel>(true);
    ASSERT_EQ(panels.size(), 2U);
    EXPECT_EQ(panels[1]->name(), "MoreSelfAdsPanelHorizontal");
    // Events count shows, not panels: three shows so far with two panels made.
    EXPECT_EQ(CountEvents("SelfAds_ShowMoreSelfAd"), 3U);

    // The full-screen and the centred panel each get their own instance of the one canvas.
    Mgr().ShowFullSelfAds(nullptr, 10);
    Mgr().ShowFullCenterSelfAds(nullptr, 10);
    auto* full = world->FindObjectOfType<VelSDK::SelfAds::FullSelfAdsPanel>();
    auto* center = world->FindObjectOfType<VelSDK::SelfAds::FullCenterSelfAdsPanel>();
    ASSERT_TRUE(full && center);
    EXPECT_NE(full->gameObject().parentObject(), center->gameObject().parentObject());

    // A panel the engine destroyed counts as absent: the next show makes a new one.
    world->Destroy(&panels[1]->gameObject().parentObject()->transform().gameObject());
    Frame();
    Mgr().ShowMoreSelfAd(true, 10);
    EXPECT_EQ(world->FindObjectsOfType<VelSDK::SelfAds::MoreSelfAdsPanel>(true).size(), 2U);
}

// Follows one ad from show to click to close and checks all three outputs: analytics events, the
// opened store page and the states passed to the caller.
TEST_F(SelfAdsShowTest, ClicksSendTheShowsClickEventBeforeTheCallerHearsOfThem) {
    Mgr().ShowFullCenterSelfAds(Record(), 10);
    auto* center = world->FindObjectOfType<VelSDK::SelfAds::FullCenterSelfAdsPanel>();
    ASSERT_NE(center, nullptr);
    ASSERT_NE(center->selfAd(), nullptr);
    std::string package = VelSDK::SelfAds::SelfAd::Str(center->selfAd()->Pacakge);
    Press(*center, "BtnGame1");
    EXPECT_EQ(CountEvents("SelfAds_ShowSelfFullCenterAd"), 1U);
    EXPECT_EQ(CountEvents("SelfAds_ShowSelfFullCenterAd_Click"), 1U);
    // Only the start of this event name is fixed, so it is matched by prefix. List entries are
    // optional and must be tested before use.
    EXPECT_EQ(std::count_if(VelSDK::Analytics::Analytics::EventList.begin(),
                            VelSDK::Analytics::Analytics::EventList.end(),
                            [](const auto& e) { return e && e->starts_with("Other_Download_"); }),
              1);
    ASSERT_EQ(world->app().openedUrls().size(), 1U);
    EXPECT_NE(world->app().openedUrls()[0].find(package), std::string::npos);
    Press(*center, "BtnGame1/BtnClose");
    // The whole list is compared, so order and number both matter. The close button sits inside
    // the game button, and pressing it must add OnAdClosed without a second OnAdClick.
    EXPECT_EQ(states, (std::vector<AdState>{AdState::OnAdDidRecordImpression, AdState::OnAdClick,
                                            AdState::OnAdClosed}));
    EXPECT_FALSE(center->gameObject().activeInHierarchy());
    EXPECT_FALSE(center->gameObject().parentObject()->activeSelf());  // the canvas too
}

// The switch acts at different points: the icon call stops before it sends its event, while the
// banner call sends its event and then returns null without making a button. Panels ignore the
// switch.
TEST_F(SelfAdsShowTest, WithAdsRemovedIconsAndBannersAreNotMadeButPanelsStillShow) {
    SelfAdsMgr::SetRemoveAdsSource([] { return true; });
    engine::Transform& parent = engine::RectTransform::Create("Parent");
    EXPECT_EQ(Mgr().ShowSelfAdIcon(AnchorPresets::TopRight, {-46, -49}, &parent, {1, 1, 1}, 10),
              nullptr);
    EXPECT_EQ(CountEvents("SelfAds_ShowSelfAdIcon"), 0U);
    EXPECT_EQ(Mgr().ShowBannerSelfAdCanvas(nullptr, SdkSelfAds::BannerPosition::TOP,
                                           SdkSelfAds::BannerSize::Banner, 10),
              nullptr);
    EXPECT_EQ(CountEvents("SelfAds_ShowBannerSelfAdCanvas"), 1U);  // the canvas is still made
    EXPECT_EQ(world->FindObjectsOfType<SdkSelfAds>(true).size(), 0U);
    Mgr().ShowMoreSelfAd(true, 10);
    EXPECT_NE(world->FindObjectOfType<VelSDK::SelfAds::MoreSelfAdsPanel>(), nullptr);

    // The default source is the preference the ad bootstrap writes.
    SelfAdsMgr::SetRemoveAdsSource({});
    EXPECT_FALSE(SelfAdsMgr::IsRemoveAds());
    engine::PlayerPrefs::SetInt("RemoveAds", 1);
    EXPECT_TRUE(SelfAdsMgr::IsRemoveAds());
}

// --- icon and banners

TEST_F(SelfAdsShowTest, SetAnchorPlacesByPresetAndBottomStretchKeepsTheAnchors) {
    engine::RectTransform& r = engine::RectTransform::Create("R");
    RectTransformExtensions::SetAnchor(r, AnchorPresets::StretchAll, 5, 7);
    EXPECT_EQ(r.anchoredPosition(), engine::Vec2(5, 7));
    EXPECT_EQ(r.anchorMin(), engine::Vec2(0, 0));
    EXPECT_EQ(r.anchorMax(), engine::Vec2(1, 1));
    // BottomStretch moves the position only. The anchors are still those StretchAll set, so later
    // code cannot assume that this preset gives a bottom edge on its own.
    RectTransformExtensions::SetAnchor(r, AnchorPresets::BottomStretch, -3, 2);
    EXPECT_EQ(r.anchoredPosition(), engine::Vec2(-3, 2));
    EXPECT_EQ(r.anchorMax(), engine::Vec2(1, 1));
    RectTransformExtensions::SetAnchor(r, AnchorPresets::VertStretchRight);
    EXPECT_EQ(r.anchorMin(), engine::Vec2(1, 0));
    EXPECT_EQ(r.anchorMax(), engine::Vec2(1, 1));
}

TEST_F(SelfAdsShowTest, TheIconSitsAtWholeOffsetsAndPicksAgainAfterEachRefreshPeriod) {
    engine::Transform& parent = engine::RectTransform::Create("Menu");
    int picks = 0;
    SdkSelfAds* icon = SdkSelfAds::CreateSelfAdIcon(AnchorPresets::TopRight, {-46.7F, -49.2F},
                                                    &parent, {0.9F, 0.9F, 0.9F});
    ASSERT_NE(icon, nullptr);
    auto& rect = dynamic_cast<engine::RectTransform&>(icon->transform());
    // Offsets are cut toward zero: -46.7 becomes -46 and -49.2 becomes -49. Rounding down would
    // give -47 and -50.
    EXPECT_EQ(rect.anchoredPosition(), engine::Vec2(-46, -49));
    EXPECT_EQ(rect.anchorMin(), engine::Vec2(1, 1));
    EXPECT_EQ(icon->transform().localScale(), engine::Vec3(0.9F, 0.9F, 0.9F));
    EXPECT_EQ(icon->transform().parent(), &parent);

    engine::LogCapture log;
    // The icon gets its ads through this callback, so counting the calls counts the refreshes.
    // Draw 0 always lands on the same game, which lets the sprite name below be a fixed text.
    icon->Show(Record(), nullptr, 10, [&] {
        ++picks;
        return Mgr().GetSelfAdAt(0);
    });
    EXPECT_TRUE(log.Contains("SelfAds: RefreshTime: 10"));
    Frame();
    EXPECT_EQ(picks, 1);  // the first frame
    auto* image = icon->transform().Find("ImgIcon")->GetComponent<engine::Image>();
    EXPECT_EQ(image->sprite()->name(), "SelfAds/Image/orchard_dash_icon");
    // Stops just short of the 10 second period, and the next 0.2 seconds cross it. The pair shows
    // that the refresh comes neither early nor late.
    Run(9.95);
    EXPECT_EQ(picks, 1);
    Run(0.2);
    EXPECT_EQ(picks, 2);
    // One more period gives exactly one more pick, so the timer starts again after a refresh.
    Run(10.1);
    EXPECT_EQ(picks, 3);

    Press(*icon, "");
    EXPECT_EQ(states, (std::vector<AdState>{AdState::OnAdDidRecordImpression, AdState::OnAdClick}));
}

TEST_F(SelfAdsShowTest, AMediumRectangleBannerShowsTheLargePictureAndItsClickOpensTheStore) {
    SdkSelfAds* banner = Mgr().ShowBannerSelfAdCanvas(Record(), SdkSelfAds::BannerPosition::BOTTOM,
                                                      SdkSelfAds::BannerSize::MediumRectangle, 10);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->name().starts_with("BtnBannerSelfAds2"));
    EXPECT_EQ(banner->gameObject().parentObject()->name(), "Panel");
    auto& rect = dynamic_cast<engine::RectTransform&>(banner->transform());
    // Pivot and anchor both lie at the middle of the bottom edge, which holds the banner at the
    // bottom centre of its parent.
    EXPECT_EQ(rect.pivot(), engine::Vec2(0.5F, 0));
    EXPECT_EQ(rect.anchorMin(), engine::Vec2(0.5F, 0));
    // The banner has to run one frame before its ad, picture and name are checked, as the icon
    // above makes its pick on the first frame.
    Frame();
    ASSERT_NE(banner->selfAd(), nullptr);
    auto* image = banner->transform().Find("ImgIcon")->GetComponent<engine::Image>();
    // The expected name comes from the ad's Image field, not from Icon, which the small icon
    // button uses.
    EXPECT_EQ(image->sprite()->name(),
              "SelfAds/Image/" + VelSDK::SelfAds::SelfAd::Str(banner->selfAd()->Image));
    EXPECT_EQ(banner->transform().Find("TxtName")->GetComponent<engine::Text>()->text(),
              VelSDK::SelfAds::SelfAd::Str(banner->selfAd()->Name));
    Press(*banner, "");
    // The banner's click event, then the canvas's, then the caller.
    auto& events = VelSDK::Analytics::Analytics::EventList;
    auto at = [&](const char* name) {
        return std::find(events.begin(), events.end(), std::optional<std::string>(name));
    };
    EXPECT_LT(at("SelfAds_ShowSelfAdBanner_Click"), at("SelfAds_ShowBannerSelfAdCanvas_Click"));
    // Needed beside the order check: a missing canvas event would give the end of the list, and
    // the banner's event would still compare as earlier.
    EXPECT_NE(at("SelfAds_ShowBannerSelfAdCanvas_Click"), events.end());
    EXPECT_EQ(states.back(), AdState::OnAdClick);
    EXPECT_EQ(world->app().openedUrls().size(), 1U);
}

// Uses no fixture, because it needs its own resources: a catalogue with one game and a layout that
// loads but has no panel in it. The show must then log an error instead of failing on a null
// panel.
TEST(SelfAdsLayoutsMissing, AMissingPanelChildShowsNothingAndIsLookedForAgain) {
    testsupport::TestWorld world;
    VelSDK::Tools::MainThread::Instance();
    world.WriteResource("SelfAds/SelfAds.xml", Catalogue({Game("A", "com.a", "1")}));
    world.WriteResource("SelfAds/MoreAdsCanvasH.json",
                        R"({"root": {"name": "Broken", "rect": {},
                            "components": [{"type": "Canvas"}]}})");
    // The event list is static and outlives a single test, so it is cleared here and again at the
    // end.
    VelSDK::Analytics::Analytics::EventList.clear();
    engine::LogCapture log;
    SelfAdsMgr::Instance().ShowMoreSelfAd(true, 10);
    SelfAdsMgr::Instance().ShowMoreSelfAd(true, 10);
    // Two errors for two shows prove that the failed search is not remembered; a layout that later
    // has the child could still be found.
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "SelfAds: No MoreSelfAdsPanelHorizontal In SelfAdsCanvas"),
              2U);
    size_t shows = 0;
    // An entry without a value compares unequal to the text, so no separate test for it is needed.
    // Both shows are counted, so the event is sent even when no panel appears.
    for (const auto& e : VelSDK::Analytics::Analytics::EventList)
        shows += e == "SelfAds_ShowMoreSelfAd" ? 1 : 0;
    EXPECT_EQ(shows, 2U);
    VelSDK::Analytics::Analytics::EventList.clear();
}

}  // namespace
