// [Platform][Settings] operator settings from settings.json and the environment.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/Log.h"
#include "platform/settings/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

using platform::Settings;

// Sets an environment variable for one test and removes it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(name_); }

  private:
    const char* name_;
};

TEST(SettingsTest, FileValuesAreTypedAndTheEnvironmentWins) {
    testsupport::TempDir dir;
    auto file = dir.Write("settings.json", R"({
        "analytics_upload_url": "http://127.0.0.1:9/collect",
        "analytics_max_events": 250,
        "analytics_upload_interval_seconds": 2.5,
        "flag_on": true,
        "wrong_type": "many"
    })");
    ScopedEnv env("ARROW_ANALYTICS_MAX_EVENTS", "42");
    ScopedEnv flag("ARROW_FLAG_OFF", "no");
    engine::LogCapture log;
    Settings s(file);

    EXPECT_EQ(s.GetString("analytics_upload_url"), "http://127.0.0.1:9/collect");
    EXPECT_EQ(s.GetInt("analytics_max_events", 1), 42);
    EXPECT_DOUBLE_EQ(s.GetDouble("analytics_upload_interval_seconds", 60), 2.5);
    EXPECT_TRUE(s.GetBool("flag_on"));
    EXPECT_FALSE(s.GetBool("flag_off", true));
    EXPECT_EQ(s.GetString("missing_key", "fallback"), "fallback");
    EXPECT_FALSE(s.Has("missing_key"));
    // A value of the wrong type gives the default and a warning, not a crash.
    EXPECT_EQ(s.GetInt("wrong_type", 7), 7);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "wrong_type is not an integer"), 1U);
}

TEST(SettingsTest, SecretValuesAreNeverLogged) {
    testsupport::TempDir dir;
    auto file = dir.Write("settings.json", R"({"legacy_signature_secret": "s3cr3t-from-file"})");
    engine::LogCapture log;
    Settings s(file);
    EXPECT_EQ(s.GetString("legacy_signature_secret"), "s3cr3t-from-file");
    {
        ScopedEnv env("ARROW_UPLOAD_TOKEN", "t0k3n-from-env");
        EXPECT_EQ(s.GetString("upload_token"), "t0k3n-from-env");
        EXPECT_EQ(s.GetInt("upload_token", 3), 3);  // not a number: the warning names no value
    }
    for (const auto& line : log.messages()) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
        EXPECT_EQ(line.find("t0k3n"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains("legacy_signature_secret is set"));
    EXPECT_TRUE(log.Contains("upload_token is set (from ARROW_UPLOAD_TOKEN)"));
}

TEST(SettingsTest, AddressesAreLoggedWithoutTheirLoginOrQueryValues) {
    testsupport::TempDir dir;
    auto file = dir.Write("settings.json", R"({
        "analytics_upload_url": "https://ops:hunter2@collect.example/v1?api_key=K3Y&app=arrow",
        "eea_status_url": "https://eea.example/getconfig?token=T0K"})");
    ScopedEnv env("ARROW_REMOTECONFIG_URL", "http://me:pw@rc.example/rc.json?sig=S1G");
    engine::LogCapture log;
    Settings s(file);
    // The values themselves are whole: only the log is masked.
    EXPECT_EQ(s.GetString("analytics_upload_url"),
              "https://ops:hunter2@collect.example/v1?api_key=K3Y&app=arrow");
    s.GetString("eea_status_url");
    s.GetString("remoteconfig_url");
    EXPECT_TRUE(log.Contains(
        "analytics_upload_url = https://***@collect.example/v1?api_key=***&app=*** (from "
        "settings.json)"));
    EXPECT_TRUE(log.Contains("eea_status_url = https://eea.example/getconfig?token=***"));
    EXPECT_TRUE(log.Contains("remoteconfig_url = http://***@rc.example/rc.json?sig=***"));
    for (const auto& line : log.messages())
        for (const char* secret : {"hunter2", "K3Y", "T0K", ":pw", "S1G"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(SettingsTest, AFileThatIsNotAnObjectGivesTheDefaults) {
    for (std::string text : std::vector<std::string>{
             "[1, 2", "[1, 2]", R"({"analytics_upload_url": "x", "n": 1e999999})",
             "{\"n\": " + std::string(100000, '[') + std::string(100000, ']') + "}"}) {
        testsupport::TempDir dir;
        auto file = dir.Write("settings.json", text);
        engine::LogCapture log;
        Settings s(file);
        EXPECT_EQ(s.GetString("analytics_upload_url", "none"), "none") << text.substr(0, 20);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "is not a JSON object"), 1U)
            << text.substr(0, 20);
    }
}

// One slip in a secret's value must not put the value into the log through the parse error.
TEST(SettingsTest, AFileWithAFaultNamesItsPlaceAndKindButNeverQuotesTheText) {
    struct Case {
        std::string text;
        const char* kind;
    };
    for (const Case& c : {
             Case{"{\"legacy_chartboost_sign_secret\": \"S3CRxt\tVALUE\"}", "invalid string"},
             Case{R"({"legacy_chartboost_sign_secret": "S3CRxt\qVALUE"})", "invalid string"},
             Case{R"({"legacy_chartboost_sign_secret": "S3CRxtVALUE)", "invalid string"},
             Case{R"({"legacy_chartboost_sign_secret": S3CRxtVALUE"})", "invalid literal"},
             Case{R"({"upload_token": 1e999999, "k": "S3CRxt"})", "number overflow"},
         }) {
        testsupport::TempDir dir;
        auto file = dir.Write("settings.json", c.text);
        engine::LogCapture log;
        Settings s(file);
        EXPECT_EQ(s.GetString("legacy_chartboost_sign_secret", "none"), "none");
        ASSERT_EQ(log.messages().size(), 1U) << c.text;
        const std::string line = log.messages()[0];
        EXPECT_NE(line.find(file.string() + " is not a JSON object (line 1, column "),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(c.kind), std::string::npos) << line;
        EXPECT_EQ(line.find("S3CR"), std::string::npos) << line;
        EXPECT_EQ(line.find("1e999999"), std::string::npos) << line;
        EXPECT_EQ(line.find("last read"), std::string::npos) << line;
    }
}

// The variables that the game keeps from the programs it starts.
TEST(SettingsTest, TheVariablesOfSecretKeysAreKnownByTheirName) {
    for (const char* key : {"legacy_chartboost_sign_secret", "upload_token", "db_password"}) {
        ASSERT_TRUE(Settings::IsSecret(key));
        EXPECT_TRUE(Settings::IsSecretEnvironmentName(Settings::EnvironmentName(key))) << key;
    }
    for (const char* name : {"ARROW_LEGACY_WL_SERVER_URL", "ARROW_SECRET_COUNT", "OTHER_SECRET",
                             "ARROW_legacy_secret", "PATH"})
        EXPECT_FALSE(Settings::IsSecretEnvironmentName(name)) << name;
}

// A FIFO would block the start for ever.
TEST(SettingsTest, AFileThatIsNotARegularFileGivesTheDefaults) {
    testsupport::TempDir dir;
    auto file = dir.path() / "settings.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    engine::LogCapture log;
    Settings s(file);
    EXPECT_EQ(s.GetString("analytics_upload_url", "none"), "none");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "can't be read (is not a regular file)"), 1U);
}

TEST(SettingsTest, AnIntegerPastTheRangeGivesTheDefault) {
    testsupport::TempDir dir;
    auto file = dir.Write("settings.json", R"({"analytics_max_events": 18446744073709551615})");
    Settings s(file);
    EXPECT_EQ(s.GetInt("analytics_max_events", 7), 7);
}

TEST(SettingsTest, CurrentFollowsTheRunningEnginesDataFolder) {
    EXPECT_EQ(Settings::EnvironmentName("adnet_live_banner_id"), "ARROW_ADNET_LIVE_BANNER_ID");
    testsupport::TestWorld world;
    world.dir().Write("data/settings.json", R"({"game_privacy_url": "https://a.example/p"})");
    world.Restart();  // settings are read when first used with this folder
    EXPECT_EQ(Settings::Instance().GetString("game_privacy_url"), "https://a.example/p");
    EXPECT_EQ(Settings::Instance().file(), world.dataDir() / "settings.json");
}

}  // namespace
