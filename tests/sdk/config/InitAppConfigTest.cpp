// [SDK][Config] applying appConfig.json at start-up.
#include <algorithm>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include "sdk/config/InitAppConfig.h"
#include "sdk/config/SDKConfig.h"
#include "tests/sdk/SdkTestWorld.h"

namespace {

using VelSDK::Config::InitAppConfig;
using VelSDK::Config::SDKConfig;

// A run sends the name of the step first and then the same name with its outcome. The failure
// outcome is cut to 39 characters, so the reason at its end is incomplete.
const std::vector<std::string> kSuccess = {"InitSDK_InitAppConfig",
                                           "InitSDK_InitAppConfig_Success"};
// "InitSDK_InitAppConfig_Failed_ConfigFileIsNull" is past the service's length and goes cut.
const std::vector<std::string> kFailure = {"InitSDK_InitAppConfig",
                                           "InitSDK_InitAppConfig_Failed_ConfigFile"};

class InitAppConfigTest : public sdktest::SdkTest {
  protected:
    // The config is one shared object, so each test starts by putting it back to its defaults.
    InitAppConfigTest() { SDKConfig::Reset(); }
};

TEST_F(InitAppConfigTest, TheFileSelectsTheModeAndTheLogSwitch) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nullopt: no file at all
        bool isTest;
        bool logOn;
        // A reference to one of the two lists above, so that the loop can tell success from
        // failure by its address.
        const std::vector<std::string>& events;
    };
    // A valid file without LogEnable switches the log off, but a file that cannot be used leaves
    // it on and selects the live ads. One bad member rejects the whole file: with IsTestAd true
    // and LogEnable 0, the test mode is not taken over either.
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, false, true, kFailure},
        {"empty file", "", false, true, kFailure},
        {"empty object", "{}", false, false, kSuccess},
        {"only IsTestAd", R"({"IsTestAd": true})", true, false, kSuccess},
        {"both on", R"({"IsTestAd": true, "LogEnable": true})", true, true, kSuccess},
        {"other members ignored", R"({"LogEnable": true, "Extra": [1]})", false, true, kSuccess},
        {"not JSON", R"({"IsTestAd": tru)", false, true, kFailure},
        {"not an object", "[true]", false, true, kFailure},
        {"number past a double", R"({"IsTestAd": true, "Extra": 1e999999})", false, true, kFailure},
        {"nested too deep",  // and still under the size limit
         R"({"IsTestAd": true, "Extra": )" + std::string(30000, '[') + std::string(30000, ']') +
             "}",
         false, true, kFailure},
        {"IsTestAd as text", R"({"IsTestAd": "true", "LogEnable": false})", false, true, kFailure},
        {"LogEnable as number", R"({"IsTestAd": true, "LogEnable": 0})", false, true, kFailure},
    };
    std::filesystem::path file = world.assetsDir() / "StreamingAssets" / "appConfig.json";
    for (const Case& c : cases) {
        // Config, waiting events, log switch and file are all shared between cases. The old file
        // is removed even when a new one follows, so that the case without a file really has none.
        SDKConfig::Reset();
        VelSDK::Analytics::Analytics::EventList.clear();
        engine::Log::SetEnabled(true);
        std::filesystem::remove(file);
        if (c.file) world.dir().Write("assets/StreamingAssets/appConfig.json", *c.file);

        engine::LogCapture log;
        InitAppConfig();
        // The switch is read before it is turned back on, so a case that silences the log is
        // recorded correctly and does not affect the checks below.
        bool logOn = engine::Log::enabled();
        engine::Log::SetEnabled(true);

        EXPECT_EQ(SDKConfig::Instance().IsTest(), c.isTest) << c.name;
        EXPECT_EQ(logOn, c.logOn) << c.name;
        EXPECT_EQ(Waiting(), c.events) << c.name;
        // The addresses are compared, not the texts, which works because each case refers to one
        // of the two constants.
        if (&c.events == &kFailure) {
            EXPECT_EQ(log.Count(engine::LogLevel::Warning, "VelSDK: AppConfig is null"), 1U)
                << c.name;
        } else {
            EXPECT_TRUE(
                log.Contains(c.isTest ? "VelSDK: 正在使用测试广告" : "VelSDK: 正在使用正式广告"))
                << c.name;
        }
    }
}

TEST_F(InitAppConfigTest, TheReaderGetsThePackedAddressAndItsFailuresAreContained) {
    std::string asked;
    // The reader is passed in, so the address can be checked without touching the disk. Its answer
    // is then applied as if it were the file's content.
    InitAppConfig([&](const std::string& url, std::string*) -> std::optional<std::string> {
        asked = url;
        return R"({"IsTestAd": true, "LogEnable": true})";
    });
    EXPECT_EQ(asked,
              "file://" + (world.assetsDir() / "StreamingAssets").string() + "/appConfig.json");
    EXPECT_TRUE(SDKConfig::Instance().IsTest());

    // The first half left test mode on, so it is reset; otherwise the check for live mode after
    // the failure would say nothing about the second run.
    SDKConfig::Reset();
    VelSDK::Analytics::Analytics::EventList.clear();
    engine::LogCapture log;
    EXPECT_NO_THROW(
        InitAppConfig([](const std::string&, std::string*) -> std::optional<std::string> {
            throw std::runtime_error("reader broke");
        }));
    EXPECT_FALSE(SDKConfig::Instance().IsTest());
    EXPECT_EQ(Waiting(), kFailure);
    EXPECT_TRUE(log.Contains("reader broke"));
}

TEST_F(InitAppConfigTest, TheLogSaysWhyTheFileCouldNotBeReadBesideTheNullLine) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& file)> make;
        const char* why;  // part of the warning before "AppConfig is null"
    };
    // Each case breaks one thing. The large file is well-formed JSON with 70,000 characters of
    // padding, so its size is the one reason to refuse it.
    const std::vector<Case> cases = {
        {"missing", [](const std::filesystem::path&) {}, "no such file"},
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); },
         "not a file"},
        {"too large",
         [](const std::filesystem::path& f) {
             std::ofstream(f) << R"({"IsTestAd": true, "pad": ")" << std::string(70000, 'x')
                              << "\"}";
         },
         "larger than"},
        {"empty", [](const std::filesystem::path& f) { std::ofstream{f}; }, "empty"},
    };
    std::filesystem::path file = world.assetsDir() / "StreamingAssets" / "appConfig.json";
    for (const Case& c : cases) {
        // The folder case leaves a directory under the file's name, which has to go before the
        // next case writes there. The parent is made again because opening a file for writing does
        // not create folders.
        std::filesystem::remove_all(file);
        std::filesystem::create_directories(file.parent_path());
        c.make(file);
        SDKConfig::Reset();
        engine::LogCapture log;
        InitAppConfig();
        auto lines = log.messages();
        auto null = std::find(lines.begin(), lines.end(), "VelSDK: AppConfig is null");
        ASSERT_NE(null, lines.end()) << c.name;
        // Without a line before the null line, the index of -1 below would read in front of the
        // list, so the test stops here first.
        ASSERT_NE(null, lines.begin()) << c.name;
        // The reason is expected directly before the null line, not just somewhere in the log.
        EXPECT_NE(null[-1].find(c.why), std::string::npos) << c.name << ": " << null[-1];
        EXPECT_FALSE(SDKConfig::Instance().IsTest()) << c.name;
    }
}

TEST_F(InitAppConfigTest, TheFileReaderStaysInsideTheAssetsFolder) {
    using VelSDK::Config::ReadPackedAssetFile;
    world.dir().Write("assets/StreamingAssets/appConfig.json", "{}");
    // Two levels above StreamingAssets, where both climbing addresses below would lead. The file
    // exists, so a null answer means that the path was refused, not that nothing was found.
    world.dir().Write("secret.txt", "outside");
    std::string streaming = (world.assetsDir() / "StreamingAssets").string();
    // Both address forms lead to the same file. The package named in the second does not exist
    // here; the part after "!/assets/" is what is looked up.
    EXPECT_EQ(ReadPackedAssetFile("file://" + streaming + "/appConfig.json"), "{}");
    EXPECT_EQ(ReadPackedAssetFile("jar:file:///data/app/x.apk!/assets/appConfig.json"), "{}");
    EXPECT_EQ(ReadPackedAssetFile("file://" + streaming + "/missing.json"), std::nullopt);
    // A FIFO would block the start for ever.
    ASSERT_EQ(::mkfifo((world.assetsDir() / "StreamingAssets" / "fifo.json").c_str(), 0600), 0);
    EXPECT_EQ(ReadPackedAssetFile("file://" + streaming + "/fifo.json"), std::nullopt);

    // The capture starts after the missing file and the FIFO, so the three warnings belong to the
    // three refused addresses: two that climb out of the folder and one that is not a local file.
    engine::LogCapture log;
    EXPECT_EQ(ReadPackedAssetFile("jar:file:///x.apk!/assets/../../secret.txt"), std::nullopt);
    EXPECT_EQ(ReadPackedAssetFile("file://" + streaming + "/../../secret.txt"), std::nullopt);
    EXPECT_EQ(ReadPackedAssetFile("http://127.0.0.1:1/appConfig.json"), std::nullopt);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "VelSDK: "), 3U);
}

}  // namespace
