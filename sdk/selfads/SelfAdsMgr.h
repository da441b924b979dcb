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
// Display. GetSelfAd picks a game by weight with a fresh seed from the system's cryptographic
// random source, among one record per game (a game in both catalogues is its remote record once
// that one's pictures are on disk) and, while any game has its pictures, only games that have
// them; panels of two games ask for a second one unlike the first. The show operations send their
// analytics event, find or make the panel for the screen's orientation (portrait when narrower than
// tall; square is landscape) from the canvas layouts, and add click events to the caller's state
// callback. Panels are made on first need, one per kind and orientation, and kept (one that the
// engine destroyed counts as absent); icons, banners and banner canvases are new on every call.
//
// Every failure is logged ("SelfAds: ...") and reported as an analytics event; nothing throws.
// Lives on a persistent object "SelfAdsMgr" made on first use of Instance. Main thread only.
//
//   auto& mgr = VelSDK::SelfAds::SelfAdsMgr::Instance();
//   VelSDK::SelfAds::SelfAdPtr game = mgr.GetSelfAd();  // weighted pick, may be null
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "sdk/analytics/Vocabulary.h"
#include "sdk/core/ISelfAdsMgr.h"
#include "sdk/selfads/FullCenterSelfAdsPanel.h"
#include "sdk/selfads/FullSelfAdsPanel.h"
#include "sdk/selfads/MoreSelfAdsPanel.h"
#include "sdk/selfads/RectTransformExtensions.h"
#include "sdk/selfads/SdkSelfAds.h"
#include "sdk/selfads/SelfAd.h"
#include "sdk/tools/Action.h"

namespace pugi {
class xml_document;
}

namespace VelSDK::SelfAds {

class SelfAdsMgr : public engine::Behaviour, public ISelfAdsMgr {
  public:
    static constexpr const char* GameAdsXmlPath = "SelfAds/SelfAds";
    static constexpr const char* RemoteSelfAdsXMLData = "RemoteSelfAdsXMLData";
    static constexpr const char* GamesConfigVersionPath = "GamesConfig/Version";
    static constexpr const char* GamesConfigGamesPath = "GamesConfig/Games";

    static constexpr const char* MoreAdsCanvasPathH = "SelfAds/MoreAdsCanvasH";
    static constexpr const char* MoreAdsCanvasPathV = "SelfAds/MoreAdsCanvasV";
    static constexpr const char* FullAdsCanvasPathH = "SelfAds/FullAdsCanvasH";
    static constexpr const char* FullAdsCanvasPathV = "SelfAds/FullAdsCanvasV";
    static constexpr const char* BannerSelfAdsCanvasH = "SelfAds/BannerSelfAdsCanvasH";
    static constexpr const char* BannerSelfAdsCanvasV = "SelfAds/BannerSelfAdsCanvasV";
    static constexpr const char* MoreSelfAdsPanelHorizontal = "MoreSelfAdsPanelHorizontal";
    static constexpr const char* MoreSelfAdsPanelVertical = "MoreSelfAdsPanelVertical";
    static constexpr const char* FullSelfAdsPanelHorizontal = "FullSelfAdsPanelHorizontal";
    static constexpr const char* FullSelfAdsPanelVertical = "FullSelfAdsPanelVertical";
    static constexpr const char* FullCenterSelfAdsPanelHorizontal =
        "FullCenterSelfAdsPanelHorizontal";
    static constexpr const char* FullCenterSelfAdsPanelVertical = "FullCenterSelfAdsPanelVertical";

    using ActionAdState = SelfAdsPanel::ActionAdState;
    using BannerPosition = SdkSelfAds::BannerPosition;
    using BannerSize = SdkSelfAds::BannerSize;

    // Limits of a catalogue text; a text past one is refused like a malformed one.
    static constexpr size_t kMaxCatalogueBytes = size_t{16} * 1024 * 1024;
    static constexpr size_t kMaxGames = 100000;

    // The stored manager, else one found in the loaded scenes, else a new persistent object
    // "SelfAdsMgr" with one (which reads both catalogues as it is made). Needs a running engine.
    static SelfAdsMgr& Instance();
    // The stored manager or null; never makes one.
    static SelfAdsMgr* InstanceOrNull();
    // Lets the SDK facade make and reach the manager, and registers the panel types.
    static void Register();
    // Where the remove-ads switch is read (the ad bootstrap's IsRemoveAds); without a source,
    // the preference "RemoveAds" that the ad bootstrap writes (1: removed).
    static void SetRemoveAdsSource(std::function<bool()> source);
    static bool IsRemoveAds();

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

    std::vector<SelfAdPtr>& SelfAdsList() { return selfAdsList_; }
    std::vector<SelfAdPtr>& RemoteSelfAdsList() { return remoteSelfAdsList_; }
    // WeightEnd of the last remote record, else of the last local one, else 0.
    float TotalWeight() const;
    // Versions of the catalogues behind SelfAdsList and RemoteSelfAdsList as they were parsed;
    // -1 for none (or no readable version). Read-only views for diagnostics.
    int32_t LocalVersion() const { return localVersion_; }
    int32_t RemoteVersion() const { return remoteVersion_; }
    const std::vector<SelfAdPtr>& SelfAdsList() const { return selfAdsList_; }
    const std::vector<SelfAdPtr>& RemoteSelfAdsList() const { return remoteSelfAdsList_; }

    // --- display
    // The weighted pick; null when both lists are empty. A game listed in both catalogues is
    // one game: its remote record, or its local one while the remote pictures are not on disk.
    // Games whose pictures are not on disk are passed over while one with pictures is there,
    // and the game of `unlike` while another one can be given.
    SelfAdPtr GetSelfAd(const SelfAdPtr& unlike = nullptr);
    // The record a draw of `value` on the weight axis gives (the scan of the pick).
    SelfAdPtr GetSelfAdAt(int value);
    // The draw of the pick: 0 <= value < max, max being `total` cut to a whole number (0 when
    // max is 0 or less), from a generator seeded with `seed`.
    static int DrawWeight(int32_t seed, float total);
    // Four bytes of the system's cryptographic random source, little-endian.
    static int32_t GetRandomSeed();
    // Where the pick takes its seeds (none: GetRandomSeed). For tests.
    static void SetSeedSource(std::function<int32_t()> source);
    // Opens the store page of a picked game; nothing without one.
    void OpenSelfAdMarket();

    SdkSelfAds* ShowSelfAdIcon(AnchorPresets anchorPresets, engine::Vec2 position,
                               engine::Transform* parent, engine::Vec3 scale, float refreshTime);
    SdkSelfAds* ShowSelfAdBanner(ActionAdState actionAdState, engine::Transform* parent,
                                 BannerPosition position, BannerSize size, engine::Vec3 scale,
                                 float refreshTime);
    SdkSelfAds* ShowBannerSelfAdCanvas(ActionAdState actionAdState, BannerPosition position,
                                       BannerSize size, float refreshTime);
    void ShowMoreSelfAd(bool bShowExitBtn, float refreshTime) override;
    void ShowFullSelfAds(ActionAdState actionAdState, float refreshTime);
    void ShowFullCenterSelfAds(ActionAdState actionAdState, float refreshTime);
    void ShowRewardSelfAds(ActionAdState actionAdState, Action reward, float refreshTime);
    // The menu's icon, through the facade's interface.
    engine::Behaviour* ShowSelfAdIcon(int32_t anchorPresets, engine::Vec2 position,
                                      engine::Transform* parent, engine::Vec3 scale,
                                      float refreshTime) override;

    // Default refresh period for callers, seconds.
    float RefreshAdIntervalTime = 10;

    // When a file was last written, and its length.
    using FileStamp = std::pair<std::filesystem::file_time_type, uintmax_t>;

    void Awake() override;
    void OnDestroy() override;

  private:
    using AddSelfAd = std::function<void(SelfAdPtr)>;
    // `version` (when set) gets the document's version, -1 when it has none.
    void ParsingXMLData(const std::optional<std::string>& xmlData, const AddSelfAd& addSelfAdToList,
                        const std::function<void()>& parseComplete, int32_t* version = nullptr);
    void ParsingXMLData(const pugi::xml_document& doc, const AddSelfAd& addSelfAdToList,
                        const std::function<void()>& parseComplete, int32_t* version);
    void ParsingRemoteXMLData(const pugi::xml_document& doc);
    // Loads `text` into `doc` and gives its version; -1 (logged and reported) on any failure.
    // `read` tells whether a version was read.
    int32_t ReadVersion(pugi::xml_document& doc, std::string_view text, bool* read);
    // False (logged) for the game's own package `own`; throws for a record without a package.
    static bool IsOtherGame(const SelfAd& selfAd, const std::optional<std::string>& own);
    void AddLocal(SelfAdPtr selfAd, const std::optional<std::string>& own);
    void AddRemote(SelfAdPtr selfAd, const std::optional<std::string>& own);
    void StartPictureDownload(const SelfAdText& fileName, const SelfAdText& url);
    // The games the pick draws from, in axis order (see GetSelfAd).
    std::vector<SelfAdPtr> PickCandidates(const SelfAdPtr& unlike) const;

    // A new persistent instance of the canvas layout `canvas`; null (logged) when missing.
    engine::GameObject* GetCanvas(const char* canvas);
    template <class T>
    T* GetPanel(engine::GameObject* canvas, const char* panelName);
    template <class T>
    T* FindPanel(engine::Ref<T>& landscape, engine::Ref<T>& portrait, const char* canvasH,
                 const char* canvasV, const char* panelH, const char* panelV);
    static bool IsPortrait();
    // The caller's state callback with the click event of `show` sent first.
    static ActionAdState WithClickEvent(SelfAdsEnum show, ActionAdState actionAdState);

    static engine::Ref<SelfAdsMgr> m_Instance;

    engine::Ref<MoreSelfAdsPanel> moreSelfAdsPanelH, moreSelfAdsPanelV;
    engine::Ref<FullSelfAdsPanel> fullSelfAdsPanelH, fullSelfAdsPanelV;
    engine::Ref<FullCenterSelfAdsPanel> fullCenterSelfAdsPanelH, fullCenterSelfAdsPanelV;

    std::vector<SelfAdPtr> selfAdsList_;
    std::vector<SelfAdPtr> remoteSelfAdsList_;
    int32_t localVersion_ = -1;
    int32_t remoteVersion_ = -1;
    // The version of the saved catalogue while the file is as it was when it was read or written.
    struct SavedVersion {
        int32_t version;
        FileStamp stamp;
    };
    std::optional<SavedVersion> savedVersion_;
};

}  // namespace VelSDK::SelfAds
