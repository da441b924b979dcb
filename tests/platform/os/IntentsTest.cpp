// [Platform][OS] the desktop's store page, share and open-URL intents.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "platform/os/Activity.h"
#include "platform/os/PlayStore.h"
#include "tests/support/TestWorld.h"

namespace {

using platform::Activity;
using platform::ActivityNotFoundException;
using platform::Intent;
using platform::PlayStore;
using platform::Uri;

class IntentsTest : public ::testing::Test {
  protected:
    const std::vector<std::string>& opened() { return world->app().openedUrls(); }
    testsupport::TestWorld world;
    Activity& activity = Activity::Instance();
};

TEST_F(IntentsTest, TheStoreAppIntentFailsAndTheGenericOneOpensTheWebPage) {
    Intent toStoreApp(Intent::ACTION_VIEW, Uri::Parse(PlayStore::MarketUri("com.example.game")));
    toStoreApp.SetPackage(PlayStore::kStoreAppPackage);
    try {
        activity.StartActivity(toStoreApp);
        FAIL() << "the desktop has no store app";
    } catch (const ActivityNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("pkg=com.android.vending"), std::string::npos);
    }
    EXPECT_TRUE(opened().empty());

    activity.StartActivity(
        Intent(Intent::ACTION_VIEW, Uri::Parse(PlayStore::MarketUri("com.example.game"))));
    ASSERT_EQ(opened().size(), 1U);
    EXPECT_EQ(opened()[0], "https://play.google.com/store/apps/details?id=com.example.game");
}

TEST_F(IntentsTest, AMalformedPackageNeverBecomesAnAddress) {
    for (const char* bad : {"", "com..game", ".com.game", "com.game.", "com.1game", "com/game",
                            "com.game&x=1", "com game", "com.gäme", "com.game\n"}) {
        EXPECT_FALSE(PlayStore::IsValidPackage(bad)) << bad;
        EXPECT_THROW(PlayStore::WebPageUrl(bad), std::invalid_argument) << bad;
    }
    for (const char* good : {"com.tallowby.arrow.tw", "a", "com.a_1.b2", "_x.y"})
        EXPECT_TRUE(PlayStore::IsValidPackage(good)) << good;

    // An address made elsewhere still has its package checked, after decoding.
    Intent crafted(Intent::ACTION_VIEW, Uri::Parse("market://details?id=com.x%26evil%3D1"));
    EXPECT_THROW(activity.StartActivity(crafted), std::invalid_argument);
    EXPECT_TRUE(opened().empty());
}

TEST_F(IntentsTest, ViewOpensOnlyWebAddresses) {
    activity.StartActivity(Intent(Intent::ACTION_VIEW, Uri::Parse("https://example.com/a?b=c")));
    EXPECT_THROW(
        activity.StartActivity(Intent(Intent::ACTION_VIEW, Uri::Parse("file:///etc/passwd"))),
        ActivityNotFoundException);
    EXPECT_THROW(activity.StartActivity(Intent(Intent::ACTION_VIEW, Uri::Parse("javascript:x"))),
                 ActivityNotFoundException);
    EXPECT_EQ(opened(), (std::vector<std::string>{"https://example.com/a?b=c"}));
}

// The failure's text reaches the log: the address in it is masked like every logged address.
TEST_F(IntentsTest, AnAddressThatCannotBeOpenedIsReportedMasked) {
    Intent view(Intent::ACTION_VIEW,
                Uri::Parse("http://ops:hunter2@games.example/a b?k=K3Y#t=T0K"));
    try {
        activity.StartActivity(view);
        FAIL() << "an address with a space is not opened";
    } catch (const ActivityNotFoundException& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("dat=http://***@games.example/a"), std::string::npos) << what;
        for (const char* secret : {"hunter2", "K3Y", "T0K"})
            EXPECT_EQ(what.find(secret), std::string::npos) << what;
    }
}

TEST_F(IntentsTest, SharedTextGoesToTheClipboard) {
    std::vector<std::string> clipboard;
    Intent send;
    send.SetAction(Intent::ACTION_SEND)
        .SetType("text/plain")
        .PutExtra(Intent::EXTRA_TEXT, "hi there");
    Intent chooser = Intent::CreateChooser(send, "Share Games");

    engine::LogCapture log;
    // Headless runs have no clipboard: the share fails as having nowhere to go.
    EXPECT_THROW(activity.StartActivity(chooser), ActivityNotFoundException);
    world->app().clipboardWriter = [&](const std::string& text) {
        clipboard.push_back(text);
        return true;
    };
    activity.StartActivity(chooser);
    EXPECT_EQ(clipboard, (std::vector<std::string>{"hi there"}));
    EXPECT_TRUE(log.Contains("Share Games: hi there"));
}

TEST(UriTest, ParsesEncodesAndDecodes) {
    Uri u = Uri::Parse("market://details?id=com.a%2Eb&x=1+2#frag");
    EXPECT_EQ(u.scheme(), "market");
    EXPECT_EQ(u.authority(), "details");
    EXPECT_EQ(u.GetQueryParameter("id"), "com.a.b");
    EXPECT_EQ(u.GetQueryParameter("x"), "1 2");
    EXPECT_EQ(u.GetQueryParameter("y"), std::nullopt);
    EXPECT_EQ(Uri::Encode("a b&c=d/é~"), "a%20b%26c%3Dd%2F%C3%A9~");
    EXPECT_EQ(Uri::Decode(Uri::Encode("a b&c=d/é~")), "a b&c=d/é~");
    EXPECT_EQ(Uri::Decode("%zz%4"), "%zz%4");
}

}  // namespace
