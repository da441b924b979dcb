// The self-ads XML catalogue (the shipped one, a remote one, the saved "RemoteSelfAdsXMLData").
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/selfads/SelfAdsMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureEngine();
    VelSDK::SelfAds::SelfAdsMgr& manager = VelSDK::SelfAds::SelfAdsMgr::Instance();
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)manager.GetSelfAdsXMLDataVersion(text);
    manager.SelfAdsList().clear();
    manager.ParsingLocalXMLData(text);
    (void)manager.TotalWeight();
    (void)manager.GetSelfAd();
    manager.SelfAdsList().clear();
    return 0;
}
