// A sound: PCM samples decoded from a WAV file (PCM, IEEE float, ADPCM, A-law and mu-law, as SDL
// reads them), with its name and length. Loaded as a resource by path ("Sounds/Pull" reads
// Sounds/Pull.wav) once the Audio subsystem exists, or made from bytes. Immutable and shared.
//
// A long IMA ADPCM clip (the music) stays as its file holds it, a quarter of its decoded size, and
// is decoded a block at a time as it plays (DecodeBlock), so that loading it costs no decoding;
// data() decodes it whole only if asked.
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
    // The samples in `format()` (decoded now if the clip is held encoded). Main thread only.
    const std::vector<uint8_t>& data() const;

    // IMA ADPCM clips of at least this many bytes are held encoded.
    static constexpr size_t kEncodedAboveBytes = size_t{128} * 1024;
    // Held encoded: decoded block by block.
    bool encoded() const { return !encoded_.empty(); }
    // Bytes held for the samples (encoded or decoded).
    size_t heldBytes() const { return encoded_.size() + data_.size(); }
    size_t blocks() const { return blockFrames_ ? frames_ / blockFrames_ : 0; }
    size_t blockFrames() const { return blockFrames_; }
    // Decodes block `block` of an encoded clip into `out` (blockFrames() frames of 16-bit
    // samples in `format()`); safe from any thread.
    void DecodeBlock(size_t block, int16_t* out) const;

  private:
    // An IMA ADPCM clip from its "data" chunk; null when the layout is not one decoded here.
    static std::shared_ptr<AudioClip> Encoded(std::string& name, const uint8_t* fmt, size_t fmtSize,
                                              const uint8_t* data, size_t dataSize);

    std::string name_;
    Format format_;
    mutable std::vector<uint8_t> data_;
    std::vector<uint8_t> encoded_;
    size_t blockAlign_ = 0, blockFrames_ = 0;
    size_t frames_ = 0;
    float length_ = 0;
};

}  // namespace engine
