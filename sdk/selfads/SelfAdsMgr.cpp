#include "sdk/selfads/SelfAdsMgr.h"

#include <charconv>
#include <exception>
#include <span>

#include <pugixml.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/TextAsset.h"
#include "engine/render/Texture.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/selfads/SelfAdsXml.h"
#include "sdk/tools/FileMgr.h"
#include "sdk/tools/HttpDownload.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK::SelfAds {

using Analytics::Analytics;

engine::Ref<SelfAdsMgr> SelfAdsMgr::m_Instance;

namespace {

// The shortest decimal text that reads back as the same float ("10", "0.5").
std::string FloatText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string Text(const std::optional<std::string>& s) {
    return s ? SelfAdsXml::Printable(*s) : std::string();
}

void LogGame(const char* first, const SelfAd& ad) {
    engine::Log::Info(std::string(first) + Text(ad.Name) +
                      " ,SelfAds: Pacakge: " + Text(ad.Pacakge) +
                      " ,SelfAds: Icon: " + Text(ad.Icon) + " ,SelfAds: Image: " + Text(ad.Image) +
                      " ,SelfAds: Weight: " + FloatText(ad.Weight));
}

}  // namespace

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

SelfAdsMgr* SelfAdsMgr::InstanceOrNull() {
    return m_Instance.get();
}

void SelfAdsMgr::Awake() {
    Init();
}

void SelfAdsMgr::OnDestroy() {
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
        ParsingLocalXMLData(text->text());
        ParsingRemoteXMLData(GetLocalRemoteXmlData());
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
                                const std::function<void()>& parseComplete) {
    if (!xmlData) return;
    try {
        pugi::xml_document doc;
        SelfAdsXml::Load(doc, *xmlData);
        pugi::xml_node games = SelfAdsXml::Select(doc, GamesConfigGamesPath);
        size_t count = 0;
        for (pugi::xml_node game : games.children()) {
            if (game.type() != pugi::node_element)
                throw InvalidCastException("A child of Games is not an element");
            if (++count > kMaxGames)
                throw XmlException("More than " + std::to_string(kMaxGames) + " games");
            auto selfAd = std::make_shared<SelfAd>();
            for (pugi::xml_node field : game.children()) {
                if (field.type() != pugi::node_element)
                    throw InvalidCastException("A child of a game element is not an element");
                std::string_view name = field.name();
                if (name == "Name") {
                    selfAd->Name = SelfAdsXml::InnerText(field);
                } else if (name == "Pacakge") {
                    selfAd->Pacakge = SelfAdsXml::InnerText(field);
                } else if (name == "Icon") {
                    selfAd->Icon = SelfAdsXml::InnerText(field);
                } else if (name == "IconURL") {
                    selfAd->IconURL = SelfAdsXml::InnerText(field);
                } else if (name == "Image") {
                    selfAd->Image = SelfAdsXml::InnerText(field);
                } else if (name == "ImageURL") {
                    selfAd->ImageURL = SelfAdsXml::InnerText(field);
                } else if (name == "Weight") {
                    selfAd->Weight = SelfAdsXml::ParseWeight(SelfAdsXml::InnerText(field));
                }
            }
            addSelfAdToList(std::move(selfAd));
        }
        if (parseComplete) parseComplete();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SelfAds: ") + e.what());
        Analytics::Event({EventType::SelfAds, SelfAdsEnum::ParsingXMLData, Result::Failed,
                          SelfAdsXml::QualifiedTypeName(e)},
                         {2});
    }
}

void SelfAdsMgr::ParsingLocalXMLData(const std::optional<std::string>& xmlData) {
    ParsingXMLData(
        xmlData, [this](SelfAdPtr ad) { AddLocal(std::move(ad)); }, nullptr);
}

void SelfAdsMgr::ParsingRemoteXMLData(const std::optional<std::string>& xmlData) {
    m_RemoteSelfAdsList.clear();
    ParsingXMLData(
        xmlData, [this](SelfAdPtr ad) { AddRemote(std::move(ad)); },
        [this] { DownloadRemoteData(); });
}

bool SelfAdsMgr::IsOtherGame(const SelfAd& selfAd) const {
    if (!selfAd.Pacakge) throw NullReferenceException("A game has no Pacakge");
    Config::Text own = Config::SDKConfig::Instance().PackageName();
    if (own && *own == *selfAd.Pacakge) {
        engine::Log::Info("SelfAds: SelfAd Pacakge Equals SDKConfig Package, package: " +
                          Text(selfAd.Pacakge));
        return false;
    }
    return true;
}

void SelfAdsMgr::AddLocal(SelfAdPtr selfAd) {
    if (!IsOtherGame(*selfAd)) return;
    selfAd->WeightStart = m_SelfAdsList.empty() ? 0 : m_SelfAdsList.back()->WeightEnd;
    selfAd->WeightEnd = selfAd->WeightStart + selfAd->Weight;
    LogGame("SelfAds: Local Game:  ,SelfAds: Name: ", *selfAd);
    m_SelfAdsList.push_back(std::move(selfAd));
}

void SelfAdsMgr::AddRemote(SelfAdPtr selfAd) {
    if (!IsOtherGame(*selfAd)) return;
    if (!m_RemoteSelfAdsList.empty())
        selfAd->WeightStart = m_RemoteSelfAdsList.back()->WeightEnd;
    else
        selfAd->WeightStart = m_SelfAdsList.empty() ? 0 : m_SelfAdsList.back()->WeightEnd;
    selfAd->IsRemote = true;
    selfAd->WeightEnd = selfAd->WeightStart + selfAd->Weight;
    LogGame("SelfAds: Remote Game: ,SelfAds: Name: ", *selfAd);
    m_RemoteSelfAdsList.push_back(std::move(selfAd));
}

float SelfAdsMgr::TotalWeight() const {
    if (!m_RemoteSelfAdsList.empty()) return m_RemoteSelfAdsList.back()->WeightEnd;
    if (!m_SelfAdsList.empty()) return m_SelfAdsList.back()->WeightEnd;
    return 0;
}

int32_t SelfAdsMgr::GetSelfAdsXMLDataVersion(const std::optional<std::string>& xmlData) {
    if (!xmlData) return -1;
    try {
        pugi::xml_document doc;
        SelfAdsXml::Load(doc, *xmlData);
        return SelfAdsXml::ParseVersion(
            SelfAdsXml::InnerText(SelfAdsXml::Select(doc, GamesConfigVersionPath)));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SelfAds: ") + e.what());
        Analytics::Event({EventType::SelfAds, SelfAdsEnum::GetSelfAdsXMLDataVersion, Result::Failed,
                          SelfAdsXml::ShortTypeName(e)},
                         {2});
        return -1;
    }
}

int32_t SelfAdsMgr::CurRemoteSelfAdsXMLDataVersion() {
    std::optional<std::string> text = GetLocalRemoteXmlData();
    return text ? GetSelfAdsXMLDataVersion(text) : -1;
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
    return std::string(bytes->begin(), bytes->end());
}

void SelfAdsMgr::SaveRemoteSelfAdsXMLData(const std::string& remoteXmlData) {
    Tools::FileMgr().SaveFile(
        std::span(reinterpret_cast<const uint8_t*>(remoteXmlData.data()), remoteXmlData.size()),
        Tools::SdkTools::PathForFile(RemoteSelfAdsXMLData));
}

void SelfAdsMgr::HandleRemoteSelfGamesConfig(
    const std::optional<std::string>& remoteSelfGamesConfig) {
    if (!remoteSelfGamesConfig) return;
    int32_t cur = CurRemoteSelfAdsXMLDataVersion();
    engine::Log::Info("SelfAds: curRemoteSelfAdsXMLDataVersion: " + std::to_string(cur));
    int32_t remote = GetSelfAdsXMLDataVersion(remoteSelfGamesConfig);
    engine::Log::Info("SelfAds: remoteSelfAdsXMLDataVersion: " + std::to_string(remote));
    if (remote <= cur) return;
    std::string version = std::to_string(remote);
    Analytics::Event({EventType::SelfAds, SelfAdsEnum::UpdateRemoteSelfAdsXMLData, version});
    SaveRemoteSelfAdsXMLData(*remoteSelfGamesConfig);
    ParsingRemoteXMLData(remoteSelfGamesConfig);
}

void SelfAdsMgr::DownloadRemoteData() {
    try {
        for (const SelfAdPtr& ad : m_RemoteSelfAdsList) {
            StartPictureDownload(ad->Icon, ad->IconURL);
            StartPictureDownload(ad->Image, ad->ImageURL);
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SelfAds: ") + e.what());
        Analytics::Event({EventType::SelfAds, SelfAdsEnum::DownloadRemoteData, Result::Failed,
                          SelfAdsXml::ShortTypeName(e)},
                         {2});
    }
}

void SelfAdsMgr::StartPictureDownload(const std::optional<std::string>& fileName,
                                      const std::optional<std::string>& url) {
    if (!url || url->empty()) return;
    if (!fileName) {
        engine::Log::Warning("SelfAds: a picture address has no file name; not downloaded: " +
                             Text(url));
        return;
    }
    std::string path = Tools::SdkTools::PathForFile(*fileName);
    if (path.empty()) {
        engine::Log::Error("SelfAds: picture file name '" + Text(fileName) +
                           "' is not a plain file name; not downloaded");
        return;
    }
    if (Tools::FileMgr().Exists(path)) return;
    std::string name = *fileName;
    StartRoutine(
        Tools::HttpDownload::GetData(*url, [path, name](std::optional<std::vector<uint8_t>> bytes) {
            if (!bytes) return;
            // Only a picture is kept: anything else would stay in place of the picture for good,
            // since an existing file is never fetched again.
            std::string why;
            if (!engine::Texture::FromBytes(*bytes, &why)) {
                engine::Log::Error("SelfAds: the download for '" + SelfAdsXml::Printable(name) +
                                   "' is not a picture (" + why + "); not saved");
                return;
            }
            Tools::FileMgr().SaveFile(*bytes, path);
        }));
}

}  // namespace VelSDK::SelfAds
