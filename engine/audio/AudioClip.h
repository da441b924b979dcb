// A sound: PCM samples decoded from a WAV file (PCM, IEEE float, ADPCM, A-law and mu-law, as SDL
// reads them), with its name and length. Loaded as a resource by path ("Sounds/Pull" reads
// Sounds/Pull.wav) once the Audio subsystem exists, or made from bytes. Immutable and shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    // Sample layout of `data()`: an SDL audio format code (e.g. AUDIO_S16LSB), interleaved.
    struct Format {
        uint16_t sdlFormat = 0;
        int channels = 0;
        int frequency = 0;  // frames per second
    };

    AudioClip(std::string name, Format format, std::vector<uint8_t> data);

    // Decodes the bytes of a WAV file; null with the reason in `error`.
    static std::shared_ptr<AudioClip> FromWav(std::string name, const void* bytes, size_t size,
                                              std::string& error);
    // Reads and decodes a WAV file; null with the reason in `error`.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string name,
                                              std::string& error);

    // The file name without folder and extension for resources ("Pull").
    const std::string& name() const { return name_; }
    // Seconds.
    float length() const { return length_; }
    const Format& format() const { return format_; }
    int channels() const { return format_.channels; }
    int frequency() const { return format_.frequency; }
    // Sample frames (one sample per channel each).
    size_t samples() const { return frames_; }
    const std::vector<uint8_t>& data() const { return data_; }

  private:
    std::string name_;
    Format format_;
    std::vector<uint8_t> data_;
    size_t frames_ = 0;
    float length_ = 0;
};

}  // namespace engine
