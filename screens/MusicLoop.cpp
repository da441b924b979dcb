/*
 * Each frame brings the source's mute state in line with the game's and restarts a stopped source
 * that has a clip.
 */
#include "screens/MusicLoop.h"

#include "engine/audio/AudioSource.h"
#include "game/GameMgr.h"

void MusicLoop::Update() {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) return;
    bool mute = GameMgr::Instance() && GameMgr::Instance()->mute;
    if (source->mute() != mute) source->SetMute(mute);
    if (!source->isPlaying() && source->clip()) source->Play();
}
