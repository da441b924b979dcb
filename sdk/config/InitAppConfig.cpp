/*
 * Loads appConfig.json at start and applies its two switches. InitAppConfig gets the text from the
 * reader it is given, lets ParseAppConfig turn it into a record, and only then touches SDKConfig
 * and the log. Reading and parsing report trouble as an empty result with a reason, so every
 * failure ends in one branch that logs the reason and sends the failed event.
 */
#include "sdk/config/InitAppConfig.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/web/AssetAddress.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequests.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK::Config {

namespace {

namespace fs = std::filesystem;
using Analytics::Analytics;

// The app configuration is a few bytes; anything near this is not one.
constexpr std::uintmax_t kMaxAppConfigBytes = 64 * 1024;

std::optional<std::string> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPackedAsset(const std::string& url, std::string* error) {
    // Without a current web subsystem the file is read directly; both ways have the same size
    // limit.
    if (!engine::WebRequests::current()) return ReadPackedAssetFile(url, error);
    engine::WebRequest request = engine::WebRequest::Get(url);
    request.SetMaxBodyBytes(kMaxAppConfigBytes);
    if (request.SendBlocking() != engine::WebResult::Success)
        return Fail(error, request.error().empty() ? "the read failed" : request.error());
    return request.text();
}

std::optional<std::string> ReadPackedAssetFile(const std::string& url, std::string* error) {
    const engine::Application& app = engine::Engine::current().app();
    std::string why;
    // The same reading of the address as the web subsystem's, so both find the same file.
    std::optional<fs::path> file =
        engine::AssetAddress::Resolve(url, app.dataPath(), app.streamingAssetsPath(), why);
    if (!file) {
        engine::Log::Warning("VelSDK: " + why);
        return Fail(error, why);
    }
    std::error_code ec;
    // The error_code form reports trouble through the status instead of throwing. file_size below
    // sets `ec` anew, so the test after it concerns the size alone.
    fs::file_status st = fs::status(*file, ec);
    if (!fs::exists(st)) return Fail(error, file->string() + ": no such file");
    if (!fs::is_regular_file(st)) return Fail(error, file->string() + ": not a file");
    std::uintmax_t size = fs::file_size(*file, ec);
    if (ec) return Fail(error, file->string() + ": " + ec.message());
    // The limit itself is allowed: 65536 bytes pass, 65537 are refused.
    if (size > kMaxAppConfigBytes)
        return Fail(error, file->string() + ": larger than " + std::to_string(kMaxAppConfigBytes) +
                               " bytes");
    // Checked again as it is opened: a FIFO put in its place would block the start for ever.
    std::optional<std::string> text = engine::ReadRegularFile(*file, kMaxAppConfigBytes, why);
    if (!text) return Fail(error, file->string() + ": " + why);
    return text;
}

// All or nothing: {"IsTestAd": true} gives true and leaves LogEnable false, while {"IsTestAd": 1}
// is refused whole. Members with other names are ignored.
std::optional<AppConfig> ParseAppConfig(std::string_view text, std::string* problem) {
    auto fail = [&](std::string why) -> std::optional<AppConfig> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (text.empty()) return fail("the file is empty or missing");
    // Two booleans: a few levels and values are all a configuration can need.
    constexpr engine::JsonLimits kLimits{
        .maxBytes = kMaxAppConfigBytes, .maxDepth = 16, .maxElements = 10'000};
    std::string error;
    std::optional<nlohmann::json> parsed = engine::ParseJson(text, "", error, kLimits);
    if (!parsed) return fail("the text is not valid JSON: " + error);
    const nlohmann::json& json = *parsed;
    if (!json.is_object()) return fail("the text is not a JSON object");
    AppConfig config;
    // Each name is paired with a pointer into `config`, so a new boolean member needs only another
    // pair here.
    for (auto [name, field] :
         {std::pair{"IsTestAd", &config.IsTestAd}, std::pair{"LogEnable", &config.LogEnable}}) {
        auto it = json.find(name);
        if (it == json.end()) continue;
        if (!it->is_boolean()) return fail(std::string("\"") + name + "\" is not true or false");
        *field = it->get<bool>();
    }
    return config;
}

void InitAppConfig(const PackedAssetReader& read) {
    Analytics::Event({EventType::InitSDK, InitSDKEnum::InitAppConfig});
    std::string url = Tools::SdkTools::GetDataFilePath("appConfig.json");
    std::optional<std::string> text;
    std::string readError;
    // The reader comes from the caller and may throw. A standard exception becomes a reason like
    // any failed read, and an empty reader leaves both text and reason unset.
    try {
        if (read) text = read(url, &readError);
    } catch (const std::exception& e) {
        readError = std::string("the reader failed: ") + e.what();
    }
    std::string problem;
    // A failed read is parsed as empty text, which always fails, so one test of `config` covers
    // both cases.
    std::optional<AppConfig> config = ParseAppConfig(text.value_or(""), &problem);
    // Returning from this branch leaves the test switch and the log switch as they were.
    if (!config) {
        // Why, beside the line operators look for: a missing file and a broken one differ.
        if (!text)
            problem = "can't be read: " + (readError.empty() ? "no reason given" : readError);
        engine::Log::Warning("VelSDK: appConfig.json: " + problem);
        engine::Log::Warning("VelSDK: AppConfig is null");
        // Joined, this name has 45 characters, so it is sent as its first 39:
        // "InitSDK_InitAppConfig_Failed_ConfigFile".
        Analytics::Event({EventType::InitSDK, InitSDKEnum::InitAppConfig, Result::Failed,
                          Result::ConfigFileIsNull});
        return;
    }
    SDKConfig& sdkConfig = SDKConfig::Instance();
    sdkConfig.SetIsTest(config->IsTestAd);
    // Says whether test or release ads are in use. It comes before SetEnabled, so the file's own
    // LogEnable doesn't yet govern this line.
    engine::Log::Info(sdkConfig.IsTest() ? "VelSDK: 正在使用测试广告" : "VelSDK: 正在使用正式广告");
    engine::Log::SetEnabled(config->LogEnable);
    Analytics::Event({EventType::InitSDK, InitSDKEnum::InitAppConfig, Result::Success});
}

}  // namespace VelSDK::Config
