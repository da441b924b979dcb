// The self-promotion manager: the catalogue of the maker's other games and the self ads that
// show them.
//
// Catalogues. The local one ships as the text resource "SelfAds/SelfAds"; a remote one arrives
// as the remote-configuration value "SelfGamesConfig" and is accepted only when its version is
// strictly greater than that of the one saved before ("RemoteSelfAdsXMLData" in the data
// folder, re-read at every start). Local games fill SelfAdsList, remote games
// RemoteSelfAdsList; each record owns a half-open range of one weight axis (local ranges first,
// remote ranges after them), and the game's own package is never listed. Pictures of remote
// games are downloaded once into data files named by the catalogue; a name that is not a plain
// file name is refused, an existing file is never fetched again, and only bytes that decode as
// a picture are saved.
//
// Every failure is logged ("SelfAds: ...") and reported as an analytics event; nothing throws.
// Lives on a persistent object "SelfAdsMgr" made on first use of Instance. Main thread only.
//
//   auto& mgr = VelSDK::SelfAds::SelfAdsMgr::Instance();
//   VelSDK::SelfAds::SelfAdPtr game = mgr.GetSelfAd();  // weighted pick, may be null
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "sdk/core/ISelfAdsMgr.h"
#include "sdk/selfads/SelfAd.h"

namespace VelSDK::SelfAds {

class SelfAdsMgr : public engine::Behaviour, public ISelfAdsMgr {
  public:
    static constexpr const char* GameAdsXmlPath = "SelfAds/SelfAds";
    static constexpr const char* RemoteSelfAdsXMLData = "RemoteSelfAdsXMLData";
    static constexpr const char* GamesConfigVersionPath = "GamesConfig/Version";
    static constexpr const char* GamesConfigGamesPath = "GamesConfig/Games";

    // Limits of a catalogue text; a text past one is refused like a malformed one.
    static constexpr size_t kMaxCatalogueBytes = 16U * 1024 * 1024;
    static constexpr size_t kMaxGames = 100000;

    // The stored manager, else one found in the loaded scenes, else a new persistent object
    // "SelfAdsMgr" with one (which reads both catalogues as it is made). Needs a running engine.
    static SelfAdsMgr& Instance();
    // The stored manager or null; never makes one.
    static SelfAdsMgr* InstanceOrNull();

    // --- catalogue
    // Reads the local catalogue, then the saved remote one.
    void Init();
    // Offers a remote catalogue text (null: nothing happens).
    void HandleRemoteSelfGamesConfig(
        const std::optional<std::string>& remoteSelfGamesConfig) override;
    // Parses into SelfAdsList (appending) or into a fresh RemoteSelfAdsList (then fetches the
    // remote pictures that are missing). A null text parses nothing.
    void ParsingLocalXMLData(const std::optional<std::string>& xmlData);
    void ParsingRemoteXMLData(const std::optional<std::string>& xmlData);
    // The saved remote catalogue, or null.
    std::optional<std::string> GetLocalRemoteXmlData();
    // Version of the saved remote catalogue; -1 when there is none or it cannot be read.
    int32_t CurRemoteSelfAdsXMLDataVersion();
    // Version of a catalogue text; -1 on any failure.
    int32_t GetSelfAdsXMLDataVersion(const std::optional<std::string>& xmlData);
    void SaveRemoteSelfAdsXMLData(const std::string& remoteXmlData);
    // Starts downloads of the remote pictures whose files are missing.
    void DownloadRemoteData();

    std::vector<SelfAdPtr>& SelfAdsList() { return m_SelfAdsList; }
    std::vector<SelfAdPtr>& RemoteSelfAdsList() { return m_RemoteSelfAdsList; }
    // WeightEnd of the last remote record, else of the last local one, else 0.
    float TotalWeight() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    using AddSelfAd = std::function<void(SelfAdPtr)>;
    void ParsingXMLData(const std::optional<std::string>& xmlData, const AddSelfAd& addSelfAdToList,
                        const std::function<void()>& parseComplete);
    // False (logged) for the game's own package; throws for a record without a package.
    bool IsOtherGame(const SelfAd& selfAd) const;
    void AddLocal(SelfAdPtr selfAd);
    void AddRemote(SelfAdPtr selfAd);
    void StartPictureDownload(const std::optional<std::string>& fileName,
                              const std::optional<std::string>& url);

    static engine::Ref<SelfAdsMgr> m_Instance;

    std::vector<SelfAdPtr> m_SelfAdsList;
    std::vector<SelfAdPtr> m_RemoteSelfAdsList;
};

}  // namespace VelSDK::SelfAds
