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
    if (!source || !source->clip()) return;
    if (source->isActiveAndEnabled()) {
        source->PlayOneShot(source->clip());
        return;
    }
    // A button whose click closed its own panel (Retry, Next) is inactive by the time its click
    // sound is asked for: a source above the panel plays it instead.
    for (engine::Transform* t = transform().parent(); t; t = t->parent())
        if (auto* above = t->gameObject().GetComponent<engine::AudioSource>();
            above && above->isActiveAndEnabled()) {
            above->PlayOneShot(source->clip());
            return;
        }
}

void SoundCue::Describe() {
    engine::Describe<SoundCue>("SoundCue")
        .Field("playOnEnable", &SoundCue::playOnEnable)
        .Field("playOnClick", &SoundCue::playOnClick);
}
