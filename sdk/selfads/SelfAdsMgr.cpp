/*
 * Loads the catalogue of promoted games, picks games from it by weight and opens the panels, icons
 * and banners that show them. Init reads the built-in catalogue and then the saved remote one;
 * HandleRemoteSelfGamesConfig later replaces the remote part when a higher version arrives, saves
 * it and starts the picture downloads. Each Show function reports its event, finds or builds its
 * view and gives it a callback into GetSelfAd, so the views draw from the lists as they stand at
 * each pick. Remote weight ranges continue where the local ones end, so the local list must be
 * parsed first.
 */
#include "sdk/selfads/SelfAdsMgr.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <span>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>
#include <sys/random.h>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Strings.h"
#include "engine/Template.h"
#include "engine/TextAsset.h"
#include "engine/render/PictureDecoder.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/core/SDKMgr.h"
#include "sdk/selfads/SelfAdsXml.h"
#include "sdk/tools/FileMgr.h"
#include "sdk/tools/HttpDownload.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK::SelfAds {

using Analytics::Analytics;

engine::Ref<SelfAdsMgr> SelfAdsMgr::m_Instance;

namespace {

// The saved remote catalogue.
const engine::OwnedFileName kOwnedCatalogueFile{SelfAdsMgr::RemoteSelfAdsXMLData};

std::string Text(const SelfAdText& s) {
    return s ? SelfAdsXml::Printable(*s) : std::string();
}

// Whether the element name `name` is `expected`: inline, stopping at the first difference (most
// names differ in their first letter), never reading past the end of `name`.
template <size_t N>
bool Is(const char* name, const char (&expected)[N]) {
    // N counts the closing zero of the literal, so the zero is compared too and just the exact
    // name matches. For "Icon" against "IconURL" the fifth comparison sets the zero against 'U'
    // and fails. A shorter name fails at its own closing zero, which is why the loop cannot run
    // past it.
    for (size_t i = 0; i < N; ++i)
        if (name[i] != expected[i]) return false;
    return true;
}

// The whole text content of `node` into `field`.
void AssignText(SelfAdText& field, pugi::xml_node node) {
    // An element that is present but empty gives an empty text, while an absent element leaves the
    // field unset. The difference matters for Pacakge, where unset ends the parse.
    if (!node.first_child())  // the usual element: its text alone, kept as its value
        field.emplace(node.value());
    else
        field.emplace(SelfAdsXml::InnerText(node));
}

void ParseFailed(const std::exception& e) {
    engine::Log::Error(std::string("SelfAds: ") + e.what());
    Analytics::Event({EventType::SelfAds, SelfAdsEnum::ParsingXMLData, Result::Failed,
                      SelfAdsXml::QualifiedTypeName(e)},
                     {2});
}

using FileStamp = SelfAdsMgr::FileStamp;

// When the saved catalogue was last written and its length; none when it cannot be read.
std::optional<FileStamp> Stamp(const std::string& path) {
    // The error_code forms report a missing file as a result and do not throw, so callers can ask
    // before the file exists.
    std::error_code error;
    auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return std::pair{time, size};
}

void LogGame(const char* first, const SelfAd& ad) {
    // A catalogue may list thousands of games: the line is built only when someone reads it,
    // and only while the catalogue's share of the log lasts.
    if (!engine::Log::wanted() || engine::LogBudget::Skip()) return;
    engine::Log::Info(std::string(first) + Text(ad.Name) +
                      " ,SelfAds: Pacakge: " + Text(ad.Pacakge) +
                      " ,SelfAds: Icon: " + Text(ad.Icon) + " ,SelfAds: Image: " + Text(ad.Image) +
                      " ,SelfAds: Weight: " + SelfAdsXml::FloatText(ad.Weight));
}

}  // namespace

// Uses the remembered manager, then one already in the scene, and creates one as the last resort.
// Adopting an existing one matters because each manager loads the whole catalogue in its Awake.
SelfAdsMgr& SelfAdsMgr::Instance() {
    if (SelfAdsMgr* mgr = m_Instance.get()) return *mgr;
    engine::Engine& engine = engine::Engine::current();
    if (SelfAdsMgr* found = engine.FindObjectOfType<SelfAdsMgr>(true)) {
        m_Instance = found;
        return *found;
    }
    engine::GameObject& object = engine::GameObject::Create("SelfAdsMgr");
    engine.DontDestroyOnLoad(object);
    SelfAdsMgr& mgr = object.AddComponent<SelfAdsMgr>();
    m_Instance = mgr;
    return mgr;
}

// Does not create a manager, so it suits callers that must not start the catalogue loading.
SelfAdsMgr* SelfAdsMgr::InstanceOrNull() {
    return m_Instance.get();
}

void SelfAdsMgr::Awake() {
    Init();
}

void SelfAdsMgr::OnDestroy() {
    // The check keeps a second manager's destruction from unregistering the one in use.
    if (m_Instance.get() == this) m_Instance = nullptr;
}

// --- catalogue -------------------------------------------------------------------------------

void SelfAdsMgr::Init() {
    Analytics::Event({EventType::InitSDK, InitSDKEnum::InitSelfAds});
    try {
        auto text = engine::Engine::current().resources().Load<engine::TextAsset>(GameAdsXmlPath);
        if (!text)
            throw NullReferenceException(std::string("The text resource ") + GameAdsXmlPath +
                                         " is missing");
        // Comes before the remote parse because the first remote game's range starts at the last
        // local game's end. If the text resource is missing, the exception skips both parses.
        ParsingLocalXMLData(text->text());
        std::string saved = Tools::SdkTools::PathForFile(RemoteSelfAdsXMLData);
        // Taken before the read and compared again after the parse, so a file that changed in
        // between does not get this version remembered for it.
        std::optional<FileStamp> stamp = Stamp(saved);
        ParsingRemoteXMLData(GetLocalRemoteXmlData());
        // The version just read stands for the file until it changes.
        if (stamp && m_RemoteVersion >= 0 && Stamp(saved) == stamp)
            m_SavedVersion = SavedVersion{m_RemoteVersion, *stamp};
        Analytics::Event({EventType::InitSDK, InitSDKEnum::InitSelfAds, Result::Success});
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("SelfAds: Init Error: ") + e.what());
        Analytics::Event({EventType::InitSDK, InitSDKEnum::InitSelfAds, Result::Failed,
                          SelfAdsXml::QualifiedTypeName(e)},
                         {2});
    }
}

void SelfAdsMgr::ParsingXMLData(const std::optional<std::string>& xmlData,
                                const AddSelfAd& addSelfAdToList,
                                const std::function<void()>& parseComplete, int32_t* version) {
    // No text is not an error: nothing is reported and neither callback runs.
    if (!xmlData) return;
    pugi::xml_document doc;
    try {
        SelfAdsXml::Load(doc, *xmlData);
    } catch (const std::exception& e) {
        ParseFailed(e);
        return;
    }
    ParsingXMLData(doc, addSelfAdToList, parseComplete, version);
}

// Games are handed over one at a time while the document is walked. If the fifth game is
// malformed, the first four are already in the caller's list and stay there, the failure is
// reported, and parseComplete does not run, so a remote catalogue with an error starts no
// downloads from here.
void SelfAdsMgr::ParsingXMLData(const pugi::xml_document& doc, const AddSelfAd& addSelfAdToList,
                                const std::function<void()>& parseComplete, int32_t* version) {
    // Must live through the whole walk: LogGame, reached through the callback, asks it whether a
    // line may still be written.
    engine::LogBudget budget("SelfAds: the catalogue");
    try {
        if (version) {
            // Only reported: a catalogue without a readable version still lists its games here.
            try {
                *version = SelfAdsXml::ParseVersion(
                    SelfAdsXml::InnerText(SelfAdsXml::Select(doc, GamesConfigVersionPath)));
            } catch (const std::exception&) {
                *version = -1;
            }
        }
        pugi::xml_node games = SelfAdsXml::Select(doc, GamesConfigGamesPath);
        if (*games.value()) throw InvalidCastException("Games holds loose text");
        size_t count = 0;
        for (pugi::xml_node game : games.children()) {
            if (game.type() != pugi::node_element)
                throw InvalidCastException("A child of Games is not an element");
            if (*game.value()) throw InvalidCastException("A game element holds loose text");
            // Counted before the callback filters anything, so the program's own entry counts too.
            // Exactly kMaxGames entries pass and the next one throws.
            if (++count > kMaxGames)
                throw XmlException("More than " + std::to_string(kMaxGames) + " games");
            // Filled on the stack and moved to the heap when complete, so a game that fails
            // halfway does not reach a list.
            SelfAd record;
            SelfAd* selfAd = &record;
            for (pugi::xml_node field : game.children()) {
                if (field.type() != pugi::node_element)
                    throw InvalidCastException("A child of a game element is not an element");
                // Unknown element names are skipped, which lets a catalogue carry extra fields. A
                // name given twice keeps its last value.
                const char* name = field.name();
                if (Is(name, "Name")) {
                    AssignText(selfAd->Name, field);
                } else if (Is(name, "Pacakge")) {
                    AssignText(selfAd->Pacakge, field);
                } else if (Is(name, "Icon")) {
                    AssignText(selfAd->Icon, field);
                } else if (Is(name, "IconURL")) {
                    AssignText(selfAd->IconURL, field);
                } else if (Is(name, "Image")) {
                    AssignText(selfAd->Image, field);
                } else if (Is(name, "ImageURL")) {
                    AssignText(selfAd->ImageURL, field);
                } else if (Is(name, "Weight")) {
                    selfAd->Weight = !field.first_child()
                                         ? SelfAdsXml::ParseWeight(field.value())
                                         : SelfAdsXml::ParseWeight(SelfAdsXml::InnerText(field));
                }
            }
            addSelfAdToList(std::make_shared<SelfAd>(std::move(record)));
        }
        if (parseComplete) parseComplete();
    } catch (const std::exception& e) {
        ParseFailed(e);
    }
}

// Needs no completion step, as local pictures are built-in resources. The list is not cleared
// here, so a second call appends its games after those already there.
void SelfAdsMgr::ParsingLocalXMLData(const std::optional<std::string>& xmlData) {
    ParsingXMLData(
        xmlData,
        [this, own = Config::SDKConfig::Instance().PackageName()](SelfAdPtr ad) {
            AddLocal(std::move(ad), own);
        },
        nullptr, &m_LocalVersion);
}

// Clears the list and the version first, so null or unreadable text leaves no remote games and
// version -1. Views that hold a dropped record keep it alive through their shared pointer.
void SelfAdsMgr::ParsingRemoteXMLData(const std::optional<std::string>& xmlData) {
    m_RemoteSelfAdsList.clear();
    m_RemoteVersion = -1;
    ParsingXMLData(
        xmlData,
        [this, own = Config::SDKConfig::Instance().PackageName()](SelfAdPtr ad) {
            AddRemote(std::move(ad), own);
        },
        [this] { DownloadRemoteData(); }, &m_RemoteVersion);
}

void SelfAdsMgr::ParsingRemoteXMLData(const pugi::xml_document& doc) {
    m_RemoteSelfAdsList.clear();
    m_RemoteVersion = -1;
    ParsingXMLData(
        doc,
        [this, own = Config::SDKConfig::Instance().PackageName()](SelfAdPtr ad) {
            AddRemote(std::move(ad), own);
        },
        [this] { DownloadRemoteData(); }, &m_RemoteVersion);
}

bool SelfAdsMgr::IsOtherGame(const SelfAd& selfAd, const std::optional<std::string>& own) {
    // The exception travels up through the add callback and ends the parse of the whole catalogue,
    // not just of this game.
    if (!selfAd.Pacakge) throw NullReferenceException("A game has no Pacakge");
    // With no package configured, no game is taken for the program itself and each one is kept.
    if (own && std::string_view(*own) == std::string_view(*selfAd.Pacakge)) {
        engine::Log::Info("SelfAds: SelfAd Pacakge Equals SDKConfig Package, package: " +
                          Text(selfAd.Pacakge));
        return false;
    }
    return true;
}

void SelfAdsMgr::AddLocal(SelfAdPtr selfAd, const std::optional<std::string>& own) {
    if (!IsOtherGame(*selfAd, own)) return;
    // Ranges are laid end to end: weights 10 and 30 give 0 to 10 and 10 to 40, with the upper end
    // excluded. The program's own game returned above and so leaves no gap.
    selfAd->WeightStart = m_SelfAdsList.empty() ? 0 : m_SelfAdsList.back()->WeightEnd;
    selfAd->WeightEnd = selfAd->WeightStart + selfAd->Weight;
    LogGame("SelfAds: Local Game:  ,SelfAds: Name: ", *selfAd);
    m_SelfAdsList.push_back(std::move(selfAd));
}

void SelfAdsMgr::AddRemote(SelfAdPtr selfAd, const std::optional<std::string>& own) {
    if (!IsOtherGame(*selfAd, own)) return;
    // Continues the axis of the local games: after locals ending at 40, a first remote game of
    // weight 20 gets 40 to 60. Later ones follow the last remote game.
    if (!m_RemoteSelfAdsList.empty())
        selfAd->WeightStart = m_RemoteSelfAdsList.back()->WeightEnd;
    else
        selfAd->WeightStart = m_SelfAdsList.empty() ? 0 : m_SelfAdsList.back()->WeightEnd;
    selfAd->IsRemote = true;
    selfAd->WeightEnd = selfAd->WeightStart + selfAd->Weight;
    LogGame("SelfAds: Remote Game: ,SelfAds: Name: ", *selfAd);
    m_RemoteSelfAdsList.push_back(std::move(selfAd));
}

// The last end is the whole sum because the ranges start at 0 and have no gaps. A remote end
// already includes the local games: 60 in the example of locals up to 40 and one remote game of
// 20.
float SelfAdsMgr::TotalWeight() const {
    if (!m_RemoteSelfAdsList.empty()) return m_RemoteSelfAdsList.back()->WeightEnd;
    if (!m_SelfAdsList.empty()) return m_SelfAdsList.back()->WeightEnd;
    return 0;
}

int32_t SelfAdsMgr::GetSelfAdsXMLDataVersion(const std::optional<std::string>& xmlData) {
    if (!xmlData) return -1;
    pugi::xml_document doc;
    return ReadVersion(doc, *xmlData, nullptr);
}

// Leaves the parsed document in `doc` for the caller to use further. `read` tells a version that
// was really found from the -1 that stands for a failure.
int32_t SelfAdsMgr::ReadVersion(pugi::xml_document& doc, std::string_view text, bool* read) {
    if (read) *read = false;
    try {
        SelfAdsXml::Load(doc, text);
        int32_t version = SelfAdsXml::ParseVersion(
            SelfAdsXml::InnerText(SelfAdsXml::Select(doc, GamesConfigVersionPath)));
        if (read) *read = true;
        return version;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SelfAds: ") + e.what());
        Analytics::Event({EventType::SelfAds, SelfAdsEnum::GetSelfAdsXMLDataVersion, Result::Failed,
                          SelfAdsXml::ShortTypeName(e)},
                         {2});
        return -1;
    }
}

int32_t SelfAdsMgr::CurRemoteSelfAdsXMLDataVersion() {
    // The saved text is read again only when the file has changed since its version was known:
    // otherwise every fetch would parse the saved catalogue as well as the fetched one.
    std::string path = Tools::SdkTools::PathForFile(RemoteSelfAdsXMLData);
    if (m_SavedVersion && Tools::FileMgr().Exists(path) && Stamp(path) == m_SavedVersion->stamp)
        return m_SavedVersion->version;
    m_SavedVersion.reset();
    std::optional<std::string> text = GetLocalRemoteXmlData();
    if (!text) return -1;
    std::optional<FileStamp> stamp = Stamp(path);
    pugi::xml_document doc;
    bool read = false;
    int32_t version = ReadVersion(doc, *text, &read);
    // An unreadable version is not remembered, so the next call reads the file again.
    if (read && stamp) m_SavedVersion = SavedVersion{version, *stamp};
    return version;
}

std::optional<std::string> SelfAdsMgr::GetLocalRemoteXmlData() {
    std::string path = Tools::SdkTools::PathForFile(RemoteSelfAdsXMLData);
    Tools::FileMgr fileMgr;
    if (!fileMgr.Exists(path)) {
        engine::Log::Warning("SelfAds: " + path + " File Not Exist");
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = fileMgr.ReadFile(path);
    if (!bytes) {
        engine::Log::Error("SelfAds: the saved catalogue " + path + " could not be read");
        return std::nullopt;
    }
    // The bytes are taken over unchanged; any decoding is left to the XML loader.
    return std::string(bytes->begin(), bytes->end());
}

void SelfAdsMgr::SaveRemoteSelfAdsXMLData(const std::string& remoteXmlData) {
    // Forgotten before the write, so that an old version is not held for a file whose content is
    // about to change, whether or not the write succeeds.
    m_SavedVersion.reset();
    Tools::FileMgr().SaveFile(
        std::span(reinterpret_cast<const uint8_t*>(remoteXmlData.data()), remoteXmlData.size()),
        Tools::SdkTools::PathForFile(RemoteSelfAdsXMLData));
}

// Compares the fetched version with the saved one and, when it is higher, saves the text first and
// then rebuilds the remote list from the document already parsed.
void SelfAdsMgr::HandleRemoteSelfGamesConfig(
    const std::optional<std::string>& remoteSelfGamesConfig) {
    if (!remoteSelfGamesConfig) return;
    int32_t cur = CurRemoteSelfAdsXMLDataVersion();
    engine::Log::Info("SelfAds: curRemoteSelfAdsXMLDataVersion: " + std::to_string(cur));
    // The text is parsed once: its version and, when it is taken, its games come from the one
    // document.
    pugi::xml_document doc;
    int32_t remote = ReadVersion(doc, *remoteSelfGamesConfig, nullptr);
    engine::Log::Info("SelfAds: remoteSelfAdsXMLDataVersion: " + std::to_string(remote));
    // Equal versions change nothing: with 7 saved, a fetched 7 is dropped and 8 is taken. With no
    // saved file the current version is -1, so even version 0 is taken, while an unreadable
    // fetched text, also -1, is not.
    if (remote <= cur) return;
    std::string version = std::to_string(remote);
    Analytics::Event({EventType::SelfAds, SelfAdsEnum::UpdateRemoteSelfAdsXMLData, version});
    std::string path = Tools::SdkTools::PathForFile(RemoteSelfAdsXMLData);
    std::optional<FileStamp> before = Stamp(path);
    SaveRemoteSelfAdsXMLData(*remoteSelfGamesConfig);
    // Known from here on only when the file was written (it changed and has the text's length).
    if (std::optional<FileStamp> after = Stamp(path);
        after && after != before && after->second == remoteSelfGamesConfig->size())
        m_SavedVersion = SavedVersion{remote, *after};
    // Runs whether or not the file was written, so the new games are in use for this run even if
    // saving failed.
    ParsingRemoteXMLData(doc);
}

void SelfAdsMgr::DownloadRemoteData() {
    try {
        for (const SelfAdPtr& ad : m_RemoteSelfAdsList) {
            // Icon and large picture are fetched separately, so one may be on disk without the
            // other; PickCandidates asks for both.
            if (ad->IconURL) StartPictureDownload(ad->Icon, ad->IconURL);
            if (ad->ImageURL) StartPictureDownload(ad->Image, ad->ImageURL);
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SelfAds: ") + e.what());
        Analytics::Event({EventType::SelfAds, SelfAdsEnum::DownloadRemoteData, Result::Failed,
                          SelfAdsXml::ShortTypeName(e)},
                         {2});
    }
}

void SelfAdsMgr::StartPictureDownload(const SelfAdText& fileName, const SelfAdText& url) {
    if (!url || url->empty()) return;
    if (!fileName) {
        engine::Log::Warning("SelfAds: a picture address has no file name; not downloaded: " +
                             engine::MaskAddress(*url));
        return;
    }
    // The name comes from the remote catalogue and becomes part of a path, so it is checked before
    // a path is built from it.
    if (std::string why = engine::CataloguePictureNameProblem(*fileName); !why.empty()) {
        engine::Log::Error("SelfAds: picture file name '" + Text(fileName) + "' is " + why +
                           "; not downloaded");
        return;
    }
    std::string path = Tools::SdkTools::PathForPicture(std::string(*fileName));
    if (path.empty()) return;
    // Presence is judged by name alone. A game whose art changes therefore needs a new file name
    // in the catalogue to be fetched on devices that already have the old one.
    if (Tools::FileMgr().Exists(path)) return;
    // Path and name are captured by value because the download ends later, when the remote list
    // may have been replaced and its records freed.
    StartRoutine(Tools::HttpDownload::GetData(
        std::string(*url), [path, name = *fileName](std::optional<std::vector<uint8_t>> bytes) {
            if (!bytes) return;
            // Only a picture is kept: anything else would stay in place of the picture for good,
            // since an existing file is never fetched again. Decoded whole once to be sure, but
            // shrunk to a pixel on the way: the picture is never held at its own size.
            std::string why;
            if (!engine::PictureDecoder::DecodeToFit(*bytes, 1, 1, &why)) {
                engine::Log::Error("SelfAds: the download for '" + SelfAdsXml::Printable(name) +
                                   "' is not a picture (" + why + "); not saved");
                return;
            }
            Tools::FileMgr().SaveFile(*bytes, path);
        }));
}

// --- display ---------------------------------------------------------------------------------

namespace {

// Built on first use, so a source can be set before other global objects are ready.
std::function<bool()>& RemoveAdsSource() {
    static std::function<bool()> source;
    return source;
}

std::function<int32_t()>& SeedSource() {
    static std::function<int32_t()> source;
    return source;
}

// Both pictures of a game are there to be drawn: built in, or downloaded into the data folder.
bool HasPictures(const SelfAd& ad) {
    // Both are asked for because the same record may be drawn as a small icon or as a large
    // picture.
    return SelfAd::HasPicture(ad.IsRemote, ad.Icon) && SelfAd::HasPicture(ad.IsRemote, ad.Image);
}

// Compares packages, so the local and the remote record of one game count as the same. Two null
// pointers are equal; a record without a package equals just itself.
bool SameGame(const SelfAdPtr& a, const SelfAdPtr& b) {
    if (a == b) return true;
    return a && b && a->Pacakge && b->Pacakge &&
           std::string_view(*a->Pacakge) == std::string_view(*b->Pacakge);
}

void SendShowEvent(SelfAdsEnum show) {
    Analytics::Event({EventType::SelfAds, show});
}

// A state callback that only sends the click event of `show`.
SelfAdsPanel::ActionAdState ClickEventOnly(SelfAdsEnum show) {
    return [show](Ad::AdState state) {
        if (state == Ad::AdState::OnAdClick)
            Analytics::Event({EventType::SelfAds, show, SelfAdsEnum::Click});
    };
}

// Opens the store page of a clicked icon or banner.
void DownloadClicked(const SelfAdPtr& selfAd) {
    if (selfAd) SDKMgr::Download(SelfAd::Str(selfAd->Pacakge));
}

}  // namespace

void SelfAdsMgr::Register() {
    // Registers a function and not an object, so the manager is created when the provider is first
    // called.
    SDKMgr::SetSelfAdsProvider([] { return &SelfAdsMgr::Instance(); });
}

void SelfAdsMgr::SetRemoveAdsSource(std::function<bool()> source) {
    RemoveAdsSource() = std::move(source);
}

bool SelfAdsMgr::IsRemoveAds() {
    // A source that has been set decides alone; the stored preference is read when there is none.
    // Setting an empty function brings the preference back.
    if (auto& source = RemoveAdsSource()) return source();
    return engine::PlayerPrefs::GetInt("RemoveAds", 0) == 1;
}

int32_t SelfAdsMgr::GetRandomSeed() {
    uint8_t bytes[4] = {};
    size_t done = 0;
    // The call may deliver fewer bytes than asked for or be interrupted by a signal, so it is
    // repeated for the remainder. Another error leaves the loop for the fallback below.
    while (done < sizeof bytes) {
#ifdef __EMSCRIPTEN__
        // The page's crypto.getRandomValues, behind getentropy.
        ssize_t n = ::getentropy(bytes + done, sizeof bytes - done) == 0
                        ? static_cast<ssize_t>(sizeof bytes - done)
                        : -1;
#else
        ssize_t n = ::getrandom(bytes + done, sizeof bytes - done, 0);
#endif
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (done < sizeof bytes) {
        std::ifstream urandom("/dev/urandom", std::ios::binary);
        if (!urandom.read(reinterpret_cast<char*>(bytes), sizeof bytes))
            engine::Log::Error("SelfAds: no cryptographic random source; the pick is not random");
    }
    // The first byte is the lowest: 1, 2, 0, 0 gives 1 + 2 * 256 = 513. Each byte is widened to
    // unsigned before shifting, since a promoted int could overflow into its sign bit at 24.
    uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

void SelfAdsMgr::SetSeedSource(std::function<int32_t()> source) {
    SeedSource() = std::move(source);
}

int SelfAdsMgr::DrawWeight(int32_t seed, float total) {
    double cut = std::trunc(static_cast<double>(total));
    // Written as a negation so that a NaN total ends here too, along with totals below 1.
    if (!(cut >= 1)) return 0;
    // Converting a double beyond the int range is undefined, so large or infinite totals are
    // capped first.
    int max = cut >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(cut);
    std::mt19937 generator(static_cast<uint32_t>(seed));
    return std::uniform_int_distribution<int>(0, max - 1)(generator);
}

std::vector<SelfAdPtr> SelfAdsMgr::PickCandidates(const SelfAdPtr& unlike) const {
    // One record per game: the remote one is preferred, but a record with its pictures on disk
    // beats one without, so a game offline keeps its shipped art.
    struct Choice {
        const SelfAd* record;
        bool pictures;
    };
    // The keys are views into the records' own package texts; the two member lists keep those
    // records alive for the length of this call.
    std::unordered_map<std::string_view, Choice> chosen;
    std::unordered_map<const SelfAd*, bool> pictures;
    auto consider = [&](const SelfAdPtr& ad) {
        bool has = HasPictures(*ad);
        // Entered before the package check because the filters below look up each record with
        // at(), which throws on a missing key.
        pictures[ad.get()] = has;
        if (!ad->Pacakge) return;
        auto [it, fresh] =
            chosen.try_emplace(std::string_view(*ad->Pacakge), Choice{ad.get(), has});
        // The first record seen holds its place unless it lacks pictures and the newcomer has
        // them. With remote seen first, remote wins when both or neither have pictures, and local
        // wins when just its own are there.
        if (!fresh && has && !it->second.pictures) it->second = {ad.get(), has};
    };
    for (const SelfAdPtr& ad : m_RemoteSelfAdsList)
        consider(ad);
    for (const SelfAdPtr& ad : m_SelfAdsList)
        consider(ad);

    std::vector<SelfAdPtr> games;
    bool anyPictures = false;
    auto take = [&](const std::vector<SelfAdPtr>& list) {
        for (const SelfAdPtr& ad : list) {
            if (ad->Pacakge && chosen.at(std::string_view(*ad->Pacakge)).record != ad.get())
                continue;
            anyPictures = anyPictures || pictures.at(ad.get());
            games.push_back(ad);
        }
    };
    // Local games go first, as on the catalogue's axis. This order decides which game a drawn
    // number falls on and which one is the fallback of GetSelfAd.
    take(m_SelfAdsList);
    take(m_RemoteSelfAdsList);
    // Games without pictures are dropped when at least one game has them. If none has, all stay
    // and are shown with the default pictures.
    if (anyPictures)
        std::erase_if(games, [&](const SelfAdPtr& ad) { return !pictures.at(ad.get()); });
    // The game to avoid is removed only if a different one remains. With a single game in the
    // catalogue, the second picture of a panel repeats the first and is not left empty.
    if (unlike && std::any_of(games.begin(), games.end(),
                              [&](const SelfAdPtr& ad) { return !SameGame(ad, unlike); }))
        std::erase_if(games, [&](const SelfAdPtr& ad) { return SameGame(ad, unlike); });
    return games;
}

// Picks one candidate with a chance in proportion to its weight. The ranges are added up anew from
// the candidates, because the stored WeightStart and WeightEnd would leave gaps where games were
// filtered out.
SelfAdPtr SelfAdsMgr::GetSelfAd(const SelfAdPtr& unlike) {
    std::vector<SelfAdPtr> games = PickCandidates(unlike);
    // The games' ranges follow one another as on the catalogue's axis.
    float total = 0;
    for (const SelfAdPtr& ad : games)
        total += ad->Weight;
    engine::Log::Info("SelfAds: TotalWeight:" + SelfAdsXml::FloatText(total));
    int32_t seed = SeedSource() ? SeedSource()() : GetRandomSeed();
    int value = DrawWeight(seed, total);
    engine::Log::Info("SelfAds: Random Weight Value:" + std::to_string(value));
    auto weight = static_cast<float>(value);
    float start = 0;
    for (const SelfAdPtr& ad : games) {
        float end = start + ad->Weight;
        // With weights 10, 30 and 20 the number lies in 0 to 59; a 25 misses 0 to 10 and falls in
        // 10 to 40, the second game. A game of weight 0 has an empty range and is passed over.
        if (start <= weight && weight < end) {
            engine::Log::Info("SelfAds: Get Self Ad:" + Text(ad->Name) +
                              (ad->IsRemote ? " at Remote Config" : " at Local Config"));
            return ad;
        }
        start = end;
    }
    // Reached when no range holds the number, as when all weights are 0; the first candidate is
    // then used. Null means there are no candidates.
    return games.empty() ? nullptr : games.front();
}

// Looks the number up on the stored catalogue axis, without the picture and duplicate filters of
// GetSelfAd. A number outside each range, such as -1, gives the first local game, or the first
// remote one when there are no local games.
SelfAdPtr SelfAdsMgr::GetSelfAdAt(int value) {
    auto weight = static_cast<float>(value);
    for (const SelfAdPtr& ad : m_SelfAdsList)
        if (ad->IsInWeight(weight)) {
            engine::Log::Info("SelfAds: Get Self Ad:" + Text(ad->Name) + " at Local Config");
            return ad;
        }
    for (const SelfAdPtr& ad : m_RemoteSelfAdsList)
        if (ad->IsInWeight(weight)) {
            engine::Log::Info("SelfAds: Get Self Ad:" + Text(ad->Name) + " at Remote Config");
            return ad;
        }
    if (!m_SelfAdsList.empty()) return m_SelfAdsList.front();
    if (!m_RemoteSelfAdsList.empty()) return m_RemoteSelfAdsList.front();
    return nullptr;
}

void SelfAdsMgr::OpenSelfAdMarket() {
    if (SelfAdPtr ad = GetSelfAd()) Tools::SdkTools::Download(SelfAd::Str(ad->Pacakge));
}

bool SelfAdsMgr::IsPortrait() {
    const engine::Application& app = engine::Engine::current().app();
    // A square screen counts as landscape.
    return app.screenWidth() < app.screenHeight();
}

// Makes a new canvas on each call and keeps it across scene loads, so callers should hold on to
// what they get.
engine::GameObject* SelfAdsMgr::GetCanvas(const char* canvas) {
    engine::Engine& engine = engine::Engine::current();
    auto layout = engine.resources().Load<engine::Template>(canvas);
    if (!layout) {
        engine::Log::Error(std::string("SelfAds: the canvas layout ") + canvas + " is missing");
        return nullptr;
    }
    engine::GameObject& object = engine.Instantiate(*layout);
    engine.DontDestroyOnLoad(object);
    return &object;
}

// Searches the canvas's direct children and adds the panel component to the match. It adds one per
// call, so FindPanel calls it just for an empty slot. A null canvas ends in the error below as
// well.
template <class T>
T* SelfAdsMgr::GetPanel(engine::GameObject* canvas, const char* panelName) {
    if (canvas)
        for (const auto& child : canvas->children())
            if (child->name() == panelName) return &child->AddComponent<T>();
    engine::Log::Error(std::string("SelfAds: No ") + panelName + " In SelfAdsCanvas");
    return nullptr;
}

// Chooses the slot by the orientation at the time of the call, so the landscape and portrait
// panels are separate objects, each built at its first show and reused later. A failed build
// leaves the slot empty and is tried again on the next show.
template <class T>
T* SelfAdsMgr::FindPanel(engine::Ref<T>& landscape, engine::Ref<T>& portrait, const char* canvasH,
                         const char* canvasV, const char* panelH, const char* panelV) {
    bool isPortrait = IsPortrait();
    engine::Ref<T>& slot = isPortrait ? portrait : landscape;
    if (!slot)
        slot = GetPanel<T>(GetCanvas(isPortrait ? canvasV : canvasH), isPortrait ? panelV : panelH);
    return slot.get();
}

// Passes each state on to the caller's callback, if there is one, after sending the click event
// for a click.
SelfAdsMgr::ActionAdState SelfAdsMgr::WithClickEvent(SelfAdsEnum show,
                                                     ActionAdState actionAdState) {
    return [show, actionAdState = std::move(actionAdState)](Ad::AdState state) {
        if (state == Ad::AdState::OnAdClick)
            Analytics::Event({EventType::SelfAds, show, SelfAdsEnum::Click});
        if (actionAdState) actionAdState(state);
    };
}

void SelfAdsMgr::ShowMoreSelfAd(bool bShowExitBtn, float refreshTime) {
    // Sent before the panel is looked up, so the event counts requests, including those that end
    // below without a panel.
    SendShowEvent(SelfAdsEnum::ShowMoreSelfAd);
    engine::Log::Info("Screen.width:" +
                      std::to_string(engine::Engine::current().app().screenWidth()));
    MoreSelfAdsPanel* panel =
        FindPanel(moreSelfAdsPanelH, moreSelfAdsPanelV, MoreAdsCanvasPathH, MoreAdsCanvasPathV,
                  MoreSelfAdsPanelHorizontal, MoreSelfAdsPanelVertical);
    if (!panel) return;
    // The panel keeps this callback and may outlive the manager, so it holds a checked reference;
    // once the manager is gone a pick gives null.
    engine::Ref<SelfAdsMgr> self = this;
    panel->ShowMoreSelfAd(
        ClickEventOnly(SelfAdsEnum::ShowMoreSelfAd),
        [self](const SelfAdPtr& unlike) { return self ? self->GetSelfAd(unlike) : nullptr; },
        refreshTime, bShowExitBtn);
}

void SelfAdsMgr::ShowFullSelfAds(ActionAdState actionAdState, float refreshTime) {
    SendShowEvent(SelfAdsEnum::ShowSelfFullAd);
    FullSelfAdsPanel* panel =
        FindPanel(fullSelfAdsPanelH, fullSelfAdsPanelV, FullAdsCanvasPathH, FullAdsCanvasPathV,
                  FullSelfAdsPanelHorizontal, FullSelfAdsPanelVertical);
    if (!panel) return;
    engine::Ref<SelfAdsMgr> self = this;
    panel->ShowFullSelfAd(
        WithClickEvent(SelfAdsEnum::ShowSelfFullAd, std::move(actionAdState)),
        [self](const SelfAdPtr& unlike) { return self ? self->GetSelfAd(unlike) : nullptr; },
        refreshTime);
}

void SelfAdsMgr::ShowFullCenterSelfAds(ActionAdState actionAdState, float refreshTime) {
    SendShowEvent(SelfAdsEnum::ShowSelfFullCenterAd);
    // Uses the same canvas layouts as the full-screen ad but its own slots, so it gets its own
    // canvas instance.
    FullCenterSelfAdsPanel* panel = FindPanel(
        fullCenterSelfAdsPanelH, fullCenterSelfAdsPanelV, FullAdsCanvasPathH, FullAdsCanvasPathV,
        FullCenterSelfAdsPanelHorizontal, FullCenterSelfAdsPanelVertical);
    if (!panel) return;
    engine::Ref<SelfAdsMgr> self = this;
    panel->ShowFullSelfAd(
        WithClickEvent(SelfAdsEnum::ShowSelfFullCenterAd, std::move(actionAdState)),
        [self] { return self ? self->GetSelfAd() : nullptr; }, refreshTime);
}

void SelfAdsMgr::ShowRewardSelfAds(ActionAdState actionAdState, Action reward, float refreshTime) {
    SendShowEvent(SelfAdsEnum::ShowSelfAdReward);
    // Shares its slots with ShowFullSelfAds, so both kinds of show run on one panel object per
    // orientation.
    FullSelfAdsPanel* panel =
        FindPanel(fullSelfAdsPanelH, fullSelfAdsPanelV, FullAdsCanvasPathH, FullAdsCanvasPathV,
                  FullSelfAdsPanelHorizontal, FullSelfAdsPanelVertical);
    if (!panel) return;
    engine::Ref<SelfAdsMgr> self = this;
    panel->ShowRewardSelfAd(
        WithClickEvent(SelfAdsEnum::ShowSelfAdReward, std::move(actionAdState)), std::move(reward),
        [self](const SelfAdPtr& unlike) { return self ? self->GetSelfAd(unlike) : nullptr; },
        refreshTime);
}

SdkSelfAds* SelfAdsMgr::ShowSelfAdIcon(AnchorPresets anchorPresets, engine::Vec2 position,
                                       engine::Transform* parent, engine::Vec3 scale,
                                       float refreshTime) {
    // Comes before the event, so a player who has removed ads causes neither an event nor an
    // object.
    if (IsRemoveAds()) return nullptr;
    SendShowEvent(SelfAdsEnum::ShowSelfAdIcon);
    SdkSelfAds* icon = SdkSelfAds::CreateSelfAdIcon(anchorPresets, position, parent, scale);
    if (!icon) return nullptr;
    engine::Ref<SelfAdsMgr> self = this;
    icon->Show(ClickEventOnly(SelfAdsEnum::ShowSelfAdIcon), DownloadClicked, refreshTime,
               [self] { return self ? self->GetSelfAd() : nullptr; });
    return icon;
}

// Takes the preset as a plain number, which must be one of the values of AnchorPresets, 0 to 16.
engine::Behaviour* SelfAdsMgr::ShowSelfAdIcon(int32_t anchorPresets, engine::Vec2 position,
                                              engine::Transform* parent, engine::Vec3 scale,
                                              float refreshTime) {
    return ShowSelfAdIcon(static_cast<AnchorPresets>(anchorPresets), position, parent, scale,
                          refreshTime);
}

SdkSelfAds* SelfAdsMgr::ShowSelfAdBanner(ActionAdState actionAdState, engine::Transform* parent,
                                         BannerPosition position, BannerSize size,
                                         engine::Vec3 scale, float refreshTime) {
    if (IsRemoveAds()) return nullptr;
    SendShowEvent(SelfAdsEnum::ShowSelfAdBanner);
    SdkSelfAds* banner = SdkSelfAds::CreateSelfAdBanner(position, size, parent, scale);
    if (!banner) return nullptr;
    engine::Ref<SelfAdsMgr> self = this;
    banner->Show(WithClickEvent(SelfAdsEnum::ShowSelfAdBanner, std::move(actionAdState)),
                 DownloadClicked, refreshTime,
                 [self] { return self ? self->GetSelfAd() : nullptr; });
    return banner;
}

SdkSelfAds* SelfAdsMgr::ShowBannerSelfAdCanvas(ActionAdState actionAdState, BannerPosition position,
                                               BannerSize size, float refreshTime) {
    SendShowEvent(SelfAdsEnum::ShowBannerSelfAdCanvas);
    engine::GameObject* canvas =
        GetCanvas(IsPortrait() ? BannerSelfAdsCanvasV : BannerSelfAdsCanvasH);
    engine::Transform* panel = canvas ? canvas->transform().Find("Panel") : nullptr;
    if (!panel) return nullptr;
    // The callback is wrapped here and again in ShowSelfAdBanner, so one click sends the banner's
    // click event, then the canvas's, and then reaches the caller. The show events are likewise
    // sent for both, the canvas's first.
    return ShowSelfAdBanner(
        WithClickEvent(SelfAdsEnum::ShowBannerSelfAdCanvas, std::move(actionAdState)), panel,
        position, size, {1, 1, 1}, refreshTime);
}

}  // namespace VelSDK::SelfAds
