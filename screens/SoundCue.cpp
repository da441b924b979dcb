#include "screens/SoundCue.h"

#include "engine/Fields.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "game/GameMgr.h"

void SoundCue::Awake() {
    if (!playOnClick) return;
    if (auto* button = GetComponent<engine::Button>()) {
        engine::Ref<SoundCue> self(this);
        button->onClick.AddListener([self] {
            if (self) self->Play();
        });
    }
}

void SoundCue::OnEnable() {
    if (playOnEnable) Play();
}

void SoundCue::Play() {
    if (GameMgr* mgr = GameMgr::Instance(); mgr && mgr->mute) return;
    auto* source = GetComponent<engine::AudioSource>();
    if (source && source->isActiveAndEnabled() && source->clip())
        source->PlayOneShot(source->clip());
}

void SoundCue::Describe() {
    engine::Describe<SoundCue>("SoundCue")
        .Field("playOnEnable", &SoundCue::playOnEnable)
        .Field("playOnClick", &SoundCue::playOnClick);
}
