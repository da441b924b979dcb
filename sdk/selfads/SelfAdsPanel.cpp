/*
 * Runs the common life cycle of a promotion panel. Awake hooks the buttons it finds to BtnClick
 * and then lets the derived class look up its parts; OnEnable and OnDisable take and give back the
 * input hold, with intercepting_ keeping the two paired. A back key press goes from the
 * interceptor through a flag to Update, which calls BackKey. The helpers below turn a game that
 * may be null into a picture, a name or a store link.
 */
#include "sdk/selfads/SelfAdsPanel.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK::SelfAds {

void SelfAdsPanel::Show() {
    if (engine::GameObject* parent = gameObject().parentObject()) parent->SetActive(true);
    gameObject().SetActive(true);
}

void SelfAdsPanel::Hide() {
    StopAllRoutines();
    gameObject().SetActive(false);
    if (engine::GameObject* parent = gameObject().parentObject()) parent->SetActive(false);
}

void SelfAdsPanel::Awake() {
    engine::Ref<SelfAdsPanel> self = this;
    for (engine::Button* button : gameObject().GetComponentsInChildren<engine::Button>()) {
        // Copied into the listener, because the loop's string is gone by the time of a click. The
        // listener tests self.get() then too, so a click after the panel is gone does nothing.
        std::string name = button->name();
        button->onClick.AddListener([self, name] {
            if (SelfAdsPanel* panel = self.get()) panel->BtnClick(name);
        });
    }
    LookUpParts();
}

void SelfAdsPanel::OnEnable() {
    // Without an input system nothing is registered and the flag stays false, so OnDisable has
    // nothing to undo.
    if (engine::InputSystem* input = engine::InputSystem::current(); input && !intercepting_) {
        input->AddInterceptor(backKey_);
        // A self-ad panel covers the screen: nothing below it takes a press while it is up.
        input->HoldModal(this, engine::Layer::Promotion);
        intercepting_ = true;
    }
    // A press taken just before the panel was disabled may never have reached Update; left set, it
    // would act on the newly opened panel at once.
    backKey_.pressed = false;
}

void SelfAdsPanel::OnDisable() {
    if (engine::InputSystem* input = engine::InputSystem::current(); input && intercepting_) {
        input->RemoveInterceptor(backKey_);
        input->ReleaseModal(this);
    }
    intercepting_ = false;
}

// The release of Escape is claimed as well as the press, but only the press sets the flag. Several
// presses before one Update count as one.
bool SelfAdsPanel::BackKeyTaker::InterceptKey(engine::Key key, bool down) {
    if (key != engine::Key::Escape) return false;
    if (down) pressed = true;
    return true;
}

void SelfAdsPanel::Update() {
    // Acted on in the frame, not while input is read.
    if (!backKey_.pressed) return;
    // Cleared before the call, so one press acts once whatever BackKey does to the panel.
    backKey_.pressed = false;
    BackKey();
}

void SelfAdsPanel::Report(Ad::AdState state) const {
    if (m_ActionAdState) m_ActionAdState(state);
}

engine::Transform* SelfAdsPanel::Part(const char* path) const {
    return transform().Find(path);
}

template <class T>
T* SelfAdsPanel::PartWith(const char* path) const {
    engine::Transform* part = Part(path);
    return part ? part->GetComponent<T>() : nullptr;
}
// The template body is visible only in this source file, so a panel elsewhere can link only with
// the types instantiated here; a new part type needs its own line.
template engine::Image* SelfAdsPanel::PartWith<engine::Image>(const char*) const;
template engine::Text* SelfAdsPanel::PartWith<engine::Text>(const char*) const;
template engine::Button* SelfAdsPanel::PartWith<engine::Button>(const char*) const;

void SelfAdsPanel::AttachIconAni(engine::Transform* element) {
    // The animator is the game's own; the SDK adds it by name so as not to depend on the game.
    if (element && engine::TypeRegistry::Find("IconAni"))
        element->gameObject().AddComponent("IconAni");
}

void SelfAdsPanel::ShowSprite(engine::Image* image, std::shared_ptr<engine::Sprite> sprite) {
    if (!image) return;
    // Must come before the next line: after the move `sprite` is null and the image would be
    // disabled.
    image->SetEnabled(sprite != nullptr);
    image->SetSprite(std::move(sprite));
}

void SelfAdsPanel::ShowName(engine::Text* text, const SelfAdPtr& selfAd) {
    // Without a game the text is emptied, so the name of an earlier one does not stay.
    if (text) text->SetText(selfAd ? SelfAd::Str(selfAd->Name) : std::string());
}

std::shared_ptr<engine::Sprite> SelfAdsPanel::ImageOf(const SelfAdPtr& selfAd,
                                                      const char* defaultImage,
                                                      const engine::Image* on) {
    return selfAd ? SelfAd::GetSprite(selfAd->IsRemote, selfAd->Image, defaultImage, on) : nullptr;
}

std::shared_ptr<engine::Sprite> SelfAdsPanel::IconOf(const SelfAdPtr& selfAd,
                                                     const engine::Image* on) {
    return selfAd ? selfAd->GetSpriteIcon(on) : nullptr;
}

void SelfAdsPanel::OpenStore(const SelfAdPtr& selfAd) {
    Tools::SdkTools::Download(selfAd ? SelfAd::Str(selfAd->Pacakge) : std::string());
}

}  // namespace VelSDK::SelfAds
