// Registration of the audio module's types: the component descriptions for scene files
// ("AudioSource" with "clip" as a resource path, "volume", "mute", "loop", "playOnAwake";
// "AudioListener") and the AudioClip loader for ".wav" resources.
#pragma once

namespace engine {

class Resources;

// Idempotent for the descriptions; the loader is registered with `resources` each call.
void RegisterAudioTypes(Resources& resources);

}  // namespace engine
