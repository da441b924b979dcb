/*
 * Each frame, copies the game's mute flag to the source, then makes the source hold and play the
 * piece for the active scene.
 */
#include "screens/MusicLoop.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/audio/AudioSource.h"
#include "game/GameMgr.h"

std::shared_ptr<engine::AudioClip> MusicLoop::PieceFor(int sceneIndex) const {
    if (sceneIndex == kPlayScene && play) return play;
    return menu;
}

void MusicLoop::Update() {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) return;
    bool mute = GameMgr::Instance() && GameMgr::Instance()->mute;
    if (source->mute() != mute) source->SetMute(mute);
    auto piece = PieceFor(engine::SceneManager::activeSceneIndex());
    // Compared by pointer, so a piece shared by both scenes plays on across the change without
    // starting again.
    if (piece && piece != source->clip()) {
        source->SetClip(std::move(piece));
        source->Play();
        return;
    }
    // Starts a source that has stopped or never began.
    if (!source->isPlaying() && source->clip()) source->Play();
}

void MusicLoop::Describe() {
    engine::Describe<MusicLoop>("MusicLoop")
        .Field("menu", &MusicLoop::menu)
        .Field("play", &MusicLoop::play);
}
