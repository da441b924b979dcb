#include "sdk/config/InitAppConfig.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequests.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK::Config {

namespace {

namespace fs = std::filesystem;
using Analytics::Analytics;

bool Inside(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    fs::path real = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto rel = real.lexically_relative(base);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

}  // namespace

std::optional<std::string> ReadPackedAsset(const std::string& url) {
    if (!engine::WebRequests::current()) return ReadPackedAssetFile(url);
    engine::WebRequest request = engine::WebRequest::Get(url);
    if (request.SendBlocking() != engine::WebResult::Success) return std::nullopt;
    return request.text();
}

std::optional<std::string> ReadPackedAssetFile(const std::string& url) {
    const engine::Application& app = engine::Engine::current().app();
    constexpr std::string_view kJar = "jar:file://";
    constexpr std::string_view kFile = "file://";
    constexpr std::string_view kAssets = "!/assets/";
    fs::path file;
    if (url.starts_with(kJar)) {
        size_t at = url.find(kAssets);
        if (at == std::string::npos) {
            engine::Log::Warning("VelSDK: not a packed-asset address: " + url);
            return std::nullopt;
        }
        file = app.streamingAssetsPath() / url.substr(at + kAssets.size());
    } else if (url.starts_with(kFile)) {
        file = url.substr(kFile.size());
    } else {
        engine::Log::Warning("VelSDK: not a packed-asset address: " + url);
        return std::nullopt;
    }
    if (!Inside(app.dataPath(), file)) {
        engine::Log::Warning("VelSDK: refused to read outside the assets folder: " + url);
        return std::nullopt;
    }
    // The configuration is a handful of flags; a FIFO here would block the start for ever.
    constexpr size_t kMaxAppConfigBytes = size_t{1} << 20;
    std::string why;
    return engine::ReadRegularFile(file, kMaxAppConfigBytes, why);
}

std::optional<AppConfig> ParseAppConfig(std::string_view text, std::string* problem) {
    auto fail = [&](std::string why) -> std::optional<AppConfig> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (text.empty()) return fail("the file is empty or missing");
    std::string error;
    std::optional<nlohmann::json> parsed = engine::ParseJson(text, "", error);
    if (!parsed) return fail("the text is not valid JSON: " + error);
    const nlohmann::json& json = *parsed;
    if (!json.is_object()) return fail("the text is not a JSON object");
    AppConfig config;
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
    try {
        if (read) text = read(url);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("VelSDK: reading appConfig.json failed: ") + e.what());
    }
    std::string problem;
    std::optional<AppConfig> config = ParseAppConfig(text.value_or(""), &problem);
    if (!config) {
        if (text && !text->empty()) engine::Log::Warning("VelSDK: appConfig.json: " + problem);
        engine::Log::Warning("VelSDK: AppConfig is null");
        Analytics::Event({EventType::InitSDK, InitSDKEnum::InitAppConfig, Result::Failed,
                          Result::ConfigFileIsNull});
        return;
    }
    SDKConfig& sdkConfig = SDKConfig::Instance();
    sdkConfig.SetIsTest(config->IsTestAd);
    engine::Log::Info(sdkConfig.IsTest() ? "VelSDK: 正在使用测试广告" : "VelSDK: 正在使用正式广告");
    engine::Log::SetEnabled(config->LogEnable);
    Analytics::Event({EventType::InitSDK, InitSDKEnum::InitAppConfig, Result::Success});
}

}  // namespace VelSDK::Config
