#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>

#include "engine/Files.h"

namespace engine {

namespace {
// Sound effects and short music loops; a file past this is not one of ours.
constexpr size_t kMaxWavBytes = size_t{64} * 1024 * 1024;

uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// SDL sizes its buffers by the lengths the chunks declare before it reads them, so a few bytes
// that claim gigabytes of samples would be allocated in full: every chunk must fit in the bytes.
// SDL also takes files without the RIFF header; none of ours lacks it, so they are refused here.
bool ChunksFit(const uint8_t* p, size_t size, std::string& error) {
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        error = "not a usable WAV file: no RIFF/WAVE header";
        return false;
    }
    for (size_t at = 12; size - at >= 8;) {
        uint32_t length = ReadLE32(p + at + 4);
        if (length > size - at - 8) {
            error = "not a usable WAV file: the \"" +
                    std::string(reinterpret_cast<const char*>(p + at), 4) + "\" chunk declares " +
                    std::to_string(length) + " bytes, " + std::to_string(size - at - 8) + " follow";
            return false;
        }
        at += 8 + static_cast<size_t>(length) + (length & 1U);
        if (at > size) break;  // the pad byte of the last chunk may be missing
    }
    return true;
}
}  // namespace

AudioClip::AudioClip(std::string name, Format format, std::vector<uint8_t> data)
    : name_(std::move(name)), format_(format), data_(std::move(data)) {
    size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format_.sdlFormat) / 8) *
                        std::max(format_.channels, 0);
    if (frameBytes > 0) frames_ = data_.size() / frameBytes;
    if (format_.frequency > 0)
        length_ = static_cast<float>(static_cast<double>(frames_) / format_.frequency);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, const void* bytes, size_t size,
                                              std::string& error) {
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        error = "not a WAV file (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    if (!ChunksFit(static_cast<const uint8_t*>(bytes), size, error)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // SDL's reader checks the RIFF structure and the chunk sizes against the data it has.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = std::string("not a usable WAV file: ") + SDL_GetError();
        return nullptr;
    }
    if (spec.channels == 0 || spec.freq <= 0) {
        SDL_FreeWAV(buffer);
        error = "WAV file without channels or sample rate";
        return nullptr;
    }
    // An empty or cut data chunk comes back as no buffer at all: refused before it is copied.
    const size_t frameBytes =
        static_cast<size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (!buffer || length < frameBytes) {
        SDL_FreeWAV(buffer);
        error = "WAV file without a whole sample frame (" + std::to_string(length) +
                " bytes of samples)";
        return nullptr;
    }
    std::vector<uint8_t> data(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    return std::make_shared<AudioClip>(
        std::move(name), Format{spec.format, spec.channels, spec.freq}, std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, std::string name,
                                              std::string& error) {
    std::string why;
    std::optional<std::string> text = ReadRegularFile(file, kMaxWavBytes, why);
    if (!text) {
        error = "can't read " + file.string() + ": " + why;
        return nullptr;
    }
    return FromWav(std::move(name), text->data(), text->size(), error);
}

}  // namespace engine
