// Applying the app configuration file "appConfig.json" at start-up: it selects test or release
// ad identifiers (IsTest of SDKConfig::Instance) and switches the global log. The read blocks
// until the file has been read or has failed; a missing, empty or unusable file leaves release
// mode and the log as they are, and the start-up goes on.
//
//   VelSDK::Config::InitAppConfig();                 // reads the file through a web request
//   VelSDK::Config::InitAppConfig(webBlockingRead);  // or through another reader
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/config/AppConfig.h"

namespace VelSDK::Config {

// Reads a packed file by its address; nullopt when it cannot be read, with the reason in
// `error` (never null). May block.
using PackedAssetReader =
    std::function<std::optional<std::string>(const std::string& url, std::string* error)>;

// Reads a packed file with a blocking web request of the engine (the frame loop does not run
// meanwhile); straight from disk (ReadPackedAssetFile) when no web subsystem is installed.
// nullopt when the read fails (a missing file, a folder, more than 64 KiB), with the reason in
// `error` when given.
std::optional<std::string> ReadPackedAsset(const std::string& url, std::string* error = nullptr);

// Reads "file://<path>" (a file below the assets folder) or "jar:file://...!/assets/<path>"
// (<assets>/StreamingAssets/<path>) straight from disk, decoded as the web subsystem decodes
// them. Addresses that leave the assets folder are refused (logged). Main thread, with an engine
// running.
std::optional<std::string> ReadPackedAssetFile(const std::string& url,
                                               std::string* error = nullptr);

// The record in `text`: nullopt for empty text, text that is not a JSON object, or a member
// "IsTestAd" / "LogEnable" that is not a boolean (`problem`, when given, says which).
std::optional<AppConfig> ParseAppConfig(std::string_view text, std::string* problem = nullptr);

// Sends "InitSDK_InitAppConfig", reads the file through `read`, then applies it and sends
// "InitSDK_InitAppConfig_Success", or warns why (the read's error or the file's fault), then
// "VelSDK: AppConfig is null", and sends
// "InitSDK_InitAppConfig_Failed_ConfigFileIsNull". Never throws.
void InitAppConfig(const PackedAssetReader& read = ReadPackedAsset);

}  // namespace VelSDK::Config
