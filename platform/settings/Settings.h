// Operator settings: addresses of the operator's services and account identifiers, read from
// "settings.json" in the data folder (one flat JSON object) and from environment variables,
// which win: key "analytics_upload_url" is overridden by ARROW_ANALYTICS_UPLOAD_URL.
//
// Every key has a safe default in the code that reads it; nothing secret is built in. Values of
// secret keys (names ending in "_secret", "_token" or "_password") are never logged: the log
// only says that such a key is set, the values are hidden from every log line
// (engine::Log::HideSecret), and an error in the file names only its place and kind. Addresses are
// logged with their user information and query values masked (engine::MaskAddress).
//
// Keys, who reads them and their defaults:
// clang-format off
//   sdk_privacy_url                      SDKConfig Url_Privacy       https://sandbox-ads.example/privacy
//   sdk_service_link                     SDKConfig ServiceLink       https://sandbox-ads.example/terms
//   game_privacy_url                     SDKConfigImp Url_Privacy and ServiceLink
//                                                                    https://tallowby.example/privacy
//   adnet_sample_banner_id               sample (test) unit ids      sandbox-app~0000000000/banner
//   adnet_sample_interstitial_id                                     sandbox-app~0000000000/interstitial
//   adnet_sample_rewarded_id                                         sandbox-app~0000000000/rewarded
//   adnet_live_banner_id                 the game's live unit ids    sandbox-pub~4817203956/1000000001
//   adnet_live_interstitial_id                                       sandbox-pub~4817203956/1000000002
//   adnet_live_rewarded_id                                           sandbox-pub~4817203956/1000000003
//   analytics_upload_url                 batched event upload (POST of JSON); empty: no upload
//   analytics_upload_interval_seconds    seconds between uploads and before a retry     60
//   analytics_upload_batch_size          events per upload                               100
//   analytics_max_events                 events kept in analytics.db (oldest pruned)     10000
//   appservices_dependency_status        forced answer of the dependency check           Available
//   remoteconfig_url                     remote-configuration document: http(s) or a file path
//                                        (default <assets>/StreamingAssets/RemoteConfig.json)
//   remoteconfig_minimum_fetch_interval_seconds  fetch throttle, real seconds            60
//   remoteconfig_timeout_seconds         whole-request time-out of an http fetch         15
//   adnet_fill_rate                      sandbox ad network: chance that a load fills    1
//   adnet_latency_seconds                seconds from a load to its answer               0.5
//   adnet_error                          error of a load that does not fill: no_fill, network_error,
//                                        internal_error                                  no_fill
//   adnet_error_message                  its message                    the code's own text
//   adnet_show_failure_rate              chance that a show fails                        0
//   adnet_expiry_seconds                 a loaded, unshown ad expires after              3600
//   adnet_<format>_<key>                 the same six keys for one format (banner, interstitial,
//                                        rewarded), over the general ones
//   adnet_seed                           seed of the sandbox's draws                     1
//   adnet_init_delay_seconds             initialisation completes after; "never": never  0.25
//   adnet_reward_seconds                 count-down of a rewarded test ad                5
//   adnet_privacy_policy_url             consent dialog: the ad network's privacy policy
//                                                                    https://sandbox-ads.example/policies/privacy
//   engine_privacy_policy_url            consent dialog: the game engine's privacy policy
//                                                                    https://engine.example/legal/privacy-policy
//   legacy_chartboost_sign_secret        AdsIds.chartboostAppSign (a secret)             empty
//   legacy_admob_banner_id, legacy_admob_full_id, legacy_admob_reward_id, legacy_video_ads_id,
//   legacy_analysis_id, legacy_chartboost_app_id
//                                        the other AdsIds fields   sandbox placeholders (AdsIds.cpp)
//   legacy_wl_server_url                 cross-promotion service (POST, path /Haldo/HaldoWL);
//                                        empty: no request, the cached catalogue only    empty
//   legacy_wl_timeout_seconds            time-out of that request and of each picture    15
//   legacy_wl_test                       the request's "Test" member                     false
// clang-format on
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class Settings {
  public:
    // Reads `file` when it exists (a missing file means defaults); an empty path reads only the
    // environment. A file that is not a JSON object is logged and ignored.
    explicit Settings(std::filesystem::path file);

    // The settings of the running engine's data folder ("<data>/settings.json"), read on first
    // use and again when the data folder changes (a new engine). Without an engine: environment
    // only. Main thread only; the reference stays valid until the data folder changes.
    static Settings& Instance();

    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    int64_t GetInt(std::string_view key, int64_t defaultValue = 0) const;
    double GetDouble(std::string_view key, double defaultValue = 0) const;
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    // Whether the environment or the file gives the key a value.
    bool Has(std::string_view key) const;

    // "analytics_upload_url" -> "ARROW_ANALYTICS_UPLOAD_URL".
    static std::string EnvironmentName(std::string_view key);
    static bool IsSecret(std::string_view key);
    // Whether an environment variable is the one of a secret key ("ARROW_..._SECRET"): such
    // variables are kept from the programs the game starts (engine::Application).
    static bool IsSecretEnvironmentName(std::string_view name);

    const std::filesystem::path& file() const { return file_; }

  private:
    struct Found {
        nlohmann::json value;  // a string when it came from the environment
        bool fromEnvironment = false;
    };
    std::optional<Found> Lookup(std::string_view key) const;
    void NoteUse(std::string_view key, const Found& found) const;
    template <class T>
    T Get(std::string_view key, T defaultValue, const char* typeName) const;

    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    mutable std::mutex mutex_;
    mutable std::set<std::string, std::less<>> logged_;  // keys whose source was logged once
};

}  // namespace platform
