// An SDK test on the shipped self-ads assets (catalogue, layouts, pictures) with the UI, for
// the pick, the show operations, the panels and the self-ad units. Buttons are pressed through
// their click listeners; time moves with the manual clock. Analytics events wait in
// Analytics::EventList, where tests read them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/config/SDKConfig.h"
#include "sdk/selfads/SelfAdsMgr.h"
#include "sdk/tools/MainThread.h"
#include "tests/support/TestWorld.h"

namespace selfadstest {

class SelfAdsWorld : public ::testing::Test {
  protected:
    SelfAdsWorld() : world([](engine::EngineConfig& c) { c.assetsDir = ARROW_SOURCE_ASSETS_DIR; }) {
        ResetAnalytics();
        VelSDK::Tools::MainThread::Instance();
        VelSDK::Config::SDKConfig::Reset();
        VelSDK::Config::SDKConfig::Instance().Set_r_PackageName("com.tallowby.arrow.tw");
        engine::RegisterPictureLoaders(world->resources());
        world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
    }
    ~SelfAdsWorld() override {
        VelSDK::Config::SDKConfig::Reset();
        VelSDK::SelfAds::SelfAdsMgr::SetRemoveAdsSource({});
        VelSDK::SelfAds::SelfAdsMgr::SetSeedSource({});
        ResetAnalytics();
    }
    static void ResetAnalytics() {
        using VelSDK::Analytics::Analytics;
        Analytics::EventList.clear();
        Analytics::IsEnableAnalytics = true;
        Analytics::SetFirebaseInitializedSource({});
    }
    static size_t CountEvents(const std::string& name) {
        size_t n = 0;
        for (const auto& e : VelSDK::Analytics::Analytics::EventList)
            if (e && *e == name) ++n;
        return n;
    }

    VelSDK::SelfAds::SelfAdsMgr& Mgr() { return VelSDK::SelfAds::SelfAdsMgr::Instance(); }
    // Presses the button at `path` below `root` ("" is the root itself).
    static void Press(const engine::Component& root, const char* path) {
        engine::Transform* t = root.transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        auto* button = t->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->onClick.Invoke();
    }
    static bool Shown(const engine::Component& root, const char* path) {
        engine::Transform* t = root.transform().Find(path);
        return t && t->gameObject().activeInHierarchy();
    }
    // Real seconds in frames of 0.1 s.
    void Run(double seconds) { world->Advance(seconds, 0.1); }
    void Frame() { world->Step(0.1); }

    // The states a self ad reports.
    std::vector<VelSDK::Ad::AdState> states;
    VelSDK::SelfAds::SelfAdsPanel::ActionAdState Record() {
        return [this](VelSDK::Ad::AdState s) { states.push_back(s); };
    }

    testsupport::TestWorld world;
};

}  // namespace selfadstest
