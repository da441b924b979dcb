// A sound emitter on a scene object: plays its clip (Play, looping or not) and any number of
// one-shot clips on top (PlayOneShot). Mute silences everything it plays, also what is already
// playing, without stopping it. A source stops all its sounds when it is disabled, deactivated
// or destroyed. Sound is heard only while an enabled AudioListener exists (see Audio).
//
// Defaults as game tools set them: volume 1, not muted, not looping, play on awake (the clip
// starts when the source becomes enabled; scene files set "playOnAwake": false for sounds that
// game code triggers).
#pragma once

#include <memory>

#include "engine/Behaviour.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource : public Behaviour {
  public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // The clip Play starts; a clip already playing goes on until Play or Stop.
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    // 0..1; applies at once to what is playing.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool loop() const { return loop_; }
    // Takes effect with the next Play.
    void SetLoop(bool loop) { loop_ = loop; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Starts the clip from its beginning, replacing an earlier Play of this source (one-shots go
    // on). Nothing happens without a clip; a disabled source logs a warning instead.
    void Play();
    // Plays `clip` once on top of whatever plays, at volume × `volumeScale` (0..1).
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    // Stops everything this source plays, one-shots included.
    void Stop();
    // Something this source started is still sounding (muted sounds count).
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool Playable(const char* what) const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnAwake_ = true;
};

}  // namespace engine
