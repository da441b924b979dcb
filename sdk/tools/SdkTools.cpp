#include "sdk/tools/SdkTools.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/os/Activity.h"
#include "platform/os/Intent.h"
#include "platform/os/PlayStore.h"
#include "platform/os/Uri.h"
#include "sdk/analytics/Analytics.h"

namespace VelSDK::Tools {

using platform::Activity;
using platform::Intent;
using platform::PlayStore;
using platform::Uri;

namespace {

// The package text reaches the log, an event name and a store address: only a well-formed
// package identifier may.
bool CheckPackage(const char* operation, const std::string& package) {
    if (PlayStore::IsValidPackage(package)) return true;
    engine::Log::Error(std::string("VelSDK: ") + operation + " refused the malformed package '" +
                       Uri::Encode(package) + "'");
    return false;
}

}  // namespace

std::string SdkTools::AndroidDataFilePath(const std::string& dataPath,
                                          const std::string& fileName) {
    return "jar:file://" + dataPath + "!/assets/" + fileName;
}

std::string SdkTools::GetDataFilePath(const std::string& fileName) {
    // The packed-asset reader decodes %XX and ends the path at "?" or "#": a folder named
    // "a#b" or "50%" must reach it escaped.
    std::string folder = engine::Engine::current().app().streamingAssetsPath().string();
    return "file://" + Uri::EncodePath(folder + "/" + fileName);
}

std::string SdkTools::AndroidPathForFile(const std::string& persistentDataPath,
                                         const std::string& filename) {
    size_t slash = persistentDataPath.rfind('/');
    std::string folder =
        slash == std::string::npos ? std::string() : persistentDataPath.substr(0, slash);
    return folder + "/" + filename;
}

std::string SdkTools::PathForFile(const std::string& filename) {
    if (!engine::IsPlainFileName(filename)) {
        engine::Log::Error("VelSDK: PathForFile refused '" + Uri::Encode(filename) +
                           "': not a plain file name");
        return {};
    }
    // The phone's rule steps out of ".../files" into the app's own folder. Our data folder is
    // that folder already, so the rule is applied to it as a folder ("<data>/"): the cut then
    // falls on its own separator and the file lands inside it.
    std::string folder = engine::Engine::current().app().persistentDataPath().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return AndroidPathForFile(folder + "/", filename);
}

std::string SdkTools::PathForPicture(const std::string& filename) {
    if (std::string why = engine::CataloguePictureNameProblem(filename); !why.empty()) {
        engine::Log::Error("VelSDK: picture file name '" + Uri::Encode(filename) +
                           "' refused: " + why);
        return {};
    }
    return PathForFile(filename);
}

void SdkTools::Rate(const std::string& package) {
    if (!CheckPackage("Rate", package)) return;
    engine::Log::Info("Rate: " + package);
    Analytics::Analytics::Event({EventType::Other, OtherEnum::Rate, package});
    OpenGooglePlay(package);
}

void SdkTools::Download(const std::string& package) {
    if (!CheckPackage("Download", package)) return;
    engine::Log::Info("Download: " + package);
    Analytics::Analytics::Event({EventType::Other, OtherEnum::Download, package});
    OpenGooglePlay(package);
}

void SdkTools::OpenGooglePlay(const std::string& package) {
    try {
        OpenMarket1(package);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        // The fallback's own failure is logged too: it must not escape into a button's click.
        try {
            OpenMarket2(package);
        } catch (const std::exception& e2) {
            engine::Log::Error(std::string("VelSDK: can't open the store page: ") + e2.what());
        }
    }
}

void SdkTools::OpenMarket1(const std::string& package) {
    Intent intent;
    intent.SetAction(Intent::ACTION_VIEW);
    Uri uri = Uri::Parse(PlayStore::MarketUri(package));
    intent.SetPackage(PlayStore::kStoreAppPackage);
    intent.SetData(uri);
    Activity::Instance().StartActivity(intent);
}

void SdkTools::OpenMarket2(const std::string& package) {
    Uri uri = Uri::Parse(PlayStore::MarketUri(package));
    Intent intent(Intent::ACTION_VIEW, uri);
    Activity::Instance().StartActivity(intent);
}

void SdkTools::ShareOther(const std::string& package) {
    if (!CheckPackage("ShareOther", package)) return;
    engine::Log::Info("ShareOther:" + package);
    Analytics::Analytics::Event({EventType::Other, OtherEnum::ShareOther, package});
    try {
        const std::string& product = engine::Engine::current().app().productName();
        Intent intent;
        intent.SetAction(Intent::ACTION_SEND);
        intent.SetType("text/plain");
        intent.PutExtra(Intent::EXTRA_SUBJECT, product);
        intent.PutExtra(Intent::EXTRA_TEXT,
                        product + " Great Game. Download Url " + PlayStore::WebPageUrl(package));
        intent.SetFlags(Intent::FLAG_ACTIVITY_NEW_TASK);
        Intent chooser = Intent::CreateChooser(intent, "Share Games");
        Activity::Instance().StartActivity(chooser);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
}

}  // namespace VelSDK::Tools
