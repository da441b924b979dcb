// [Engine][Web] reading packed assets through web requests: the file, jar and plain-path forms,
// missing files, and addresses that try to leave the assets folder.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/web/WebRequest.h"
#include "engine/web/WebRequests.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
using engine::WebResult;

// Each test gets a fresh world whose assets folder holds known files, then asks for them by
// address through WebRequest. SetUp adds the web request subsystem and writes the files, so both
// are there before a request is made. The helpers spell one file as a path, a file address or a
// jar address; the tests compare the result, text and error that come back.
class PackedAssetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
        world.dir().Write("assets/StreamingAssets/appConfig.json", kConfig);
        world.dir().Write("assets/StreamingAssets/sub dir/a#b.txt", "spaced");
        // The line break and the tab are real characters of the folder name: an address must carry
        // them as %0A and %09, and the raw form is malformed.
        world.dir().Write("assets/StreamingAssets/new\nline\ttab/c.txt", "lined");
        world.dir().Write("outside.txt", "secret");
        // The link lies inside the folder and its target outside, so the path text alone looks
        // fine; the link has to be resolved to refuse it.
        fs::create_symlink(world.dir().path() / "outside.txt", streaming() / "link.txt");
    }
    fs::path streaming() const { return world.assetsDir() / "StreamingAssets"; }
    // rel counts from StreamingAssets although the address says /assets/: jar("appConfig.json")
    // means assets/StreamingAssets/appConfig.json. Nothing is escaped here, so the cases write
    // their own %20 and %23.
    std::string jar(const std::string& rel) const {
        return "jar:file://" + world.assetsDir().string() + "!/assets/" + rel;
    }
    std::string file(const fs::path& p) const { return "file://" + p.string(); }

    static constexpr const char* kConfig = R"({"IsTestAd":true,"LogEnable":false})";
    testsupport::TestWorld world;
};

TEST_F(PackedAssetTest, AddressFormsReadFilesInsideTheAssetsFolderOnly) {
    struct Case {
        std::string url;
        WebResult expected;
        std::string text;   // for successes
        std::string error;  // a part of the error otherwise
    };
    const std::string outside = (world.dir().path() / "outside.txt").string();
    // Climbs count after percent-decoding, so %2e%2e acts as two dots. From StreamingAssets,
    // missing/../../../outside.txt goes up two levels net and is refused for leaving, though no
    // folder "missing" exists. The %00 case would fold back to appConfig.json, yet it is
    // malformed.
    const Case cases[] = {
        {file(streaming() / "appConfig.json"), WebResult::Success, kConfig, ""},
        {"FILE://localhost" + (streaming() / "appConfig.json").string(), WebResult::Success,
         kConfig, ""},
        {jar("appConfig.json"), WebResult::Success, kConfig, ""},
        {(streaming() / "appConfig.json").string(), WebResult::Success, kConfig, ""},
        {file(streaming() / "sub%20dir/a%23b.txt"), WebResult::Success, "spaced", ""},
        {jar("sub%20dir/a%23b.txt"), WebResult::Success, "spaced", ""},
        {file(streaming() / "new%0Aline%09tab/c.txt"), WebResult::Success, "lined", ""},
        {jar("new%0aline%09tab/c.txt"), WebResult::Success, "lined", ""},
        {file(streaming() / "new\nline\ttab/c.txt"), WebResult::ConnectionError, "", "Malformed"},

        {file(streaming() / "missing.json"), WebResult::ConnectionError, "", "no such file"},
        {jar("missing.json"), WebResult::ConnectionError, "", "no such file"},
        {jar(""), WebResult::ConnectionError, "", "Malformed"},
        {"jar:file://" + world.assetsDir().string() + "/appConfig.json", WebResult::ConnectionError,
         "", "Malformed"},
        {"file://example.org" + (streaming() / "appConfig.json").string(),
         WebResult::ConnectionError, "", "Malformed"},

        {file(outside), WebResult::ConnectionError, "", "leaves the assets folder"},
        {outside, WebResult::ConnectionError, "", "leaves the assets folder"},
        {jar("../../outside.txt"), WebResult::ConnectionError, "", "leaves the assets folder"},
        {jar("%2e%2e/%2E%2E/outside.txt"), WebResult::ConnectionError, "",
         "leaves the assets folder"},
        {file(streaming() / "missing/../../../outside.txt"), WebResult::ConnectionError, "",
         "leaves the assets folder"},
        {jar("link.txt"), WebResult::ConnectionError, "", "leaves the assets folder"},
        {jar("x%00/../appConfig.json"), WebResult::ConnectionError, "", "Malformed"},
    };
    for (const Case& c : cases) {
        auto req = WebRequest::Get(c.url);
        EXPECT_EQ(req.SendBlocking(), c.expected) << c.url << ": " << req.error();
        // Failures expect an empty text, so nothing of outside.txt may come back beside the error.
        EXPECT_EQ(req.text(), c.text) << c.url;
        if (c.expected == WebResult::Success)
            EXPECT_EQ(req.error(), "") << c.url;
        else
            EXPECT_NE(req.error().find(c.error), std::string::npos) << c.url << ": " << req.error();
        // No HTTP exchange takes place, so the status is 0 on success too.
        EXPECT_EQ(req.statusCode(), 0) << c.url;
    }
}

TEST_F(PackedAssetTest, AssetsAreDeliveredInAFrameAndObeyTheSizeLimit) {
    auto read = WebRequest::Get(jar("appConfig.json"));
    read.Send();
    EXPECT_FALSE(read.done());
    auto tooBig = WebRequest::Get(jar("appConfig.json"));
    // The config is 35 bytes, so a limit of 4 fails the read; the text must then be empty, not the
    // first 4 bytes.
    tooBig.SetMaxBodyBytes(4);
    tooBig.Send();
    // Both reads must complete before the step that delivers their results.
    ASSERT_TRUE(world->subsystem<engine::WebRequests>()->WaitForCompletions(2, 5));
    world->Step(1.0 / 60.0);
    EXPECT_EQ(read.result(), WebResult::Success);
    EXPECT_EQ(read.text(), kConfig);
    EXPECT_EQ(tooBig.result(), WebResult::DataProcessingError);
    EXPECT_TRUE(tooBig.text().empty());
}

}  // namespace
