/*
 * Turns a source's settings and calls into requests to the current Audio. Without one, the setters
 * still store their values, isPlaying is false and nothing starts.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/audio/Audio.h"

namespace engine {

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0F, 1.0F);
    if (Audio* audio = Audio::current()) audio->RefreshVolumes();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (Audio* audio = Audio::current()) audio->RefreshVolumes();
}

bool AudioSource::Playable(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning(std::string("AudioSource on '") + name() + "': can't " + what +
                 " while the source is disabled or its object inactive");
    return false;
}

void AudioSource::Play() {
    if (!clip_ || !Playable("Play")) return;
    // loop_ is read here, at the start, which is why a later SetLoop leaves the running sound
    // alone.
    if (Audio* audio = Audio::current()) audio->Start(*this, clip_, 1, loop_, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("AudioSource on '" + name() + "': PlayOneShot without a clip");
        return;
    }
    if (!Playable("PlayOneShot")) return;
    if (Audio* audio = Audio::current())
        audio->Start(*this, std::move(clip), std::clamp(volumeScale, 0.0F, 1.0F), false, true);
}

void AudioSource::Stop() {
    if (Audio* audio = Audio::current()) audio->StopSource(*this);
}

bool AudioSource::isPlaying() const {
    Audio* audio = Audio::current();
    return audio && audio->IsPlaying(*this);
}

void AudioSource::OnEnable() {
    // Play checks isActiveAndEnabled again, so that must already be true when this callback runs,
    // or the source warns instead of starting.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
