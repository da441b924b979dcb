/*
 * Ties the audio components' property names to their getters and setters, and gives Resources a
 * loader that turns a .wav file into an AudioClip.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/Fields.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioTypes(Resources& resources) {
    Describe<AudioSource>("AudioSource")
        .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake);
    Describe<AudioListener>("AudioListener");

    resources.RegisterLoader<AudioClip>(
        {".wav"}, [](const std::filesystem::path& file, std::string_view path, std::string& error) {
            // "Sounds/Pull" has its last slash at 6, so the name starts at 7. Without a slash,
            // npos + 1 wraps to 0 and the whole path is the name.
            std::string_view name = path.substr(path.find_last_of('/') + 1);
            return AudioClip::LoadWav(file, std::string(name), error);
        });
}

}  // namespace engine
