/*
 * Keeps one shared count of enabled listeners and has the current Audio refresh its volumes after
 * the count has changed, not before.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/Audio.h"

namespace engine {

namespace {
size_t g_enabled = 0;
}  // namespace

size_t AudioListener::enabledCount() {
    return g_enabled;
}

void AudioListener::OnEnable() {
    ++g_enabled;
    if (Audio* audio = Audio::current()) audio->RefreshVolumes();
}

void AudioListener::OnDisable() {
    if (g_enabled > 0) --g_enabled;
    if (Audio* audio = Audio::current()) audio->RefreshVolumes();
}

}  // namespace engine
