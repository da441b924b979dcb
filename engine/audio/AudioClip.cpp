/*
 * Turns the bytes of a WAV file into a clip by one of two routes. FromWav first checks that the
 * declared chunks fit in the bytes, then offers the file to Encoded, which keeps long IMA ADPCM
 * data compressed; a null from there is no error but sends the file on to SDL, which decodes it
 * whole. Compressed clips are unpacked by DecodeBlock, either a block at a time or all at once
 * through data(), which caches the result. Both routes copy the samples, so the caller's bytes can
 * go once the clip is made.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>

#include "engine/Files.h"

namespace engine {

namespace {
// Sound effects and short music loops; a file past this is not one of ours.
constexpr size_t kMaxWavBytes = size_t{64} * 1024 * 1024;

// Built from single bytes, so neither the host's byte order nor the alignment of `p` matters.
uint16_t ReadLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadLE32(const uint8_t* p) {
    // Widened before shifting: a top byte of 0x80 or more would otherwise be shifted into the sign
    // bit of an int.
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
    // `size - at` is unsigned and would wrap if `at` passed `size`; the size check above and the
    // break below keep that from happening.
    for (size_t at = 12; size - at >= 8;) {
        uint32_t length = ReadLE32(p + at + 4);
        // Compared by subtraction, so a huge declared length can't overflow the sum.
        if (length > size - at - 8) {
            error = "not a usable WAV file: the \"" +
                    std::string(reinterpret_cast<const char*>(p + at), 4) + "\" chunk declares " +
                    std::to_string(length) + " bytes, " + std::to_string(size - at - 8) + " follow";
            return false;
        }
        // Chunks are padded to an even size: a length of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<size_t>(length) + (length & 1U);
        if (at > size) break;  // the pad byte of the last chunk may be missing
    }
    return true;
}
// The "fmt " and "data" chunks of a WAV file whose chunks fit (ChunksFit); null when missing.
void FindChunks(const uint8_t* p, size_t size, const uint8_t*& fmt, size_t& fmtSize,
                const uint8_t*& data, size_t& dataSize) {
    // Does no bounds checks of its own. The first chunk of each kind wins, and the pointers lead
    // into the caller's bytes.
    fmt = data = nullptr;
    fmtSize = dataSize = 0;
    for (size_t at = 12; size - at >= 8;) {
        const size_t length = ReadLE32(p + at + 4);
        if (std::memcmp(p + at, "fmt ", 4) == 0 && !fmt) {
            fmt = p + at + 8;
            fmtSize = length;
        } else if (std::memcmp(p + at, "data", 4) == 0 && !data) {
            data = p + at + 8;
            dataSize = length;
        }
        at += 8 + length + (length & 1U);
        if (at > size) break;
    }
}

constexpr uint16_t kImaAdpcm = 0x0011;
// Indexed by the whole nibble; the two halves match because the sign bit doesn't affect the step.
// Small changes lower the step index by one, large ones raise it.
constexpr int8_t kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int16_t kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Advances one channel's state by one 4-bit code. From sample 0 and index 0 (step 7), nibble 7
// gives 0 + 7 + 3 + 1 = 11 and index 8 (step 16); nibble 15 gives -11. Each shift truncates
// separately, so folding them into one multiplication would change the output and the error would
// carry on through the block.
int16_t ImaNibble(int& sample, int& index, unsigned nibble) {
    const int step = kImaStep[index];
    int delta = step >> 3;
    if (nibble & 4U) delta += step;
    if (nibble & 2U) delta += step >> 1;
    if (nibble & 1U) delta += step >> 2;
    if (nibble & 8U) delta = -delta;
    sample = std::clamp(sample + delta, -32768, 32767);
    // Keeps the next lookup inside the 89 entries of kImaStep.
    index = std::clamp(index + kImaIndex[nibble], 0, 88);
    return static_cast<int16_t>(sample);
}
}  // namespace

// `name` is moved from only on success, since after a null FromWav still needs it for the SDL
// route.
std::shared_ptr<AudioClip> AudioClip::Encoded(std::string& name, const uint8_t* fmt, size_t fmtSize,
                                              const uint8_t* data, size_t dataSize) {
    // 20 bytes of "fmt " are needed because the last field read is the two bytes at offset 18.
    if (!fmt || !data || fmtSize < 20 || dataSize < kEncodedAboveBytes) return nullptr;
    const unsigned channels = ReadLE16(fmt + 2);
    const uint32_t rate = ReadLE32(fmt + 4);
    const size_t blockAlign = ReadLE16(fmt + 12);
    const unsigned bits = ReadLE16(fmt + 14);
    const size_t header = 4 * static_cast<size_t>(channels);
    // The order matters: with zero channels `header` is 0, and the channel test stops the
    // expression before the division by it. The remainder tests ensure whole 4-byte groups per
    // channel and whole blocks.
    if (ReadLE16(fmt) != kImaAdpcm || bits != 4 || channels < 1 || channels > 2 || rate == 0 ||
        rate > 384000 || blockAlign <= header || (blockAlign - header) % header != 0 ||
        dataSize % blockAlign != 0)
        return nullptr;
    // Two samples per byte, plus the one stored in the header: a mono block of 256 bytes holds
    // (256 - 4) * 2 + 1 = 505 frames.
    const size_t blockFrames = (blockAlign - header) * 2 / channels + 1;
    if (ReadLE16(fmt + 18) != blockFrames) return nullptr;
    // Every block's header must hold a step index the decoder knows (as SDL checks).
    for (size_t b = 0; b < dataSize; b += blockAlign)
        for (size_t c = 0; c < channels; ++c)
            if (data[b + 4 * c + 2] > 88) return nullptr;
    // Made with no samples, so the constructor leaves frame count and length at 0; they are set
    // below. The format is native 16-bit, as DecodeBlock writes int16_t.
    auto clip = std::make_shared<AudioClip>(
        std::move(name), Format{AUDIO_S16SYS, static_cast<int>(channels), static_cast<int>(rate)},
        std::vector<uint8_t>{});
    clip->encoded_.assign(data, data + dataSize);
    clip->blockAlign_ = blockAlign;
    clip->blockFrames_ = blockFrames;
    clip->frames_ = dataSize / blockAlign * blockFrames;
    clip->length_ = static_cast<float>(static_cast<double>(clip->frames_) / rate);
    return clip;
}

// Each block's header restarts the decoder, so blocks can be decoded in any order. `block` must be
// below blocks(), which isn't checked here.
void AudioClip::DecodeBlock(size_t block, int16_t* out) const {
    const auto channels = static_cast<size_t>(format_.channels);
    const uint8_t* b = encoded_.data() + block * blockAlign_;
    int sample[2] = {0, 0}, index[2] = {0, 0};
    for (size_t c = 0; c < channels; ++c) {
        sample[c] = static_cast<int16_t>(ReadLE16(b + 4 * c));
        index[c] = std::min<int>(b[4 * c + 2], 88);
        out[c] = static_cast<int16_t>(sample[c]);
    }
    // After the headers: 4 bytes (8 samples) of each channel in turn, low nibble first.
    const uint8_t* p = b + 4 * channels;
    // Divides evenly thanks to the checks in Encoded: 505 frames give 63 groups.
    const size_t groups = (blockFrames_ - 1) / 8;
    for (size_t g = 0; g < groups; ++g)
        for (size_t c = 0; c < channels; ++c, p += 4)
            for (size_t k = 0; k < 8; ++k) {
                // Sample 5 of a group is the high nibble of byte 2.
                const unsigned nibble = (p[k / 2] >> ((k & 1U) * 4)) & 0xFU;
                // The leading 1 skips the header's frame. In stereo, g = 0, k = 3, c = 1 lands at
                // (1 + 3) * 2 + 1 = 9.
                out[(1 + g * 8 + k) * channels + c] = ImaNibble(sample[c], index[c], nibble);
            }
}

const std::vector<uint8_t>& AudioClip::data() const {
    // Fills the cache without a lock, and the encoded bytes stay, so heldBytes() then counts both.
    if (data_.empty() && !encoded_.empty()) {
        data_.resize(frames_ * static_cast<size_t>(format_.channels) * 2);
        auto* out = reinterpret_cast<int16_t*>(data_.data());
        for (size_t b = 0; b < blocks(); ++b)
            DecodeBlock(b, out + b * blockFrames_ * static_cast<size_t>(format_.channels));
    }
    return data_;
}

AudioClip::AudioClip(std::string name, Format format, std::vector<uint8_t> data)
    : name_(std::move(name)), format_(format), data_(std::move(data)) {
    // Reads data_, as the parameter has been moved from. A format without channels gives 0 here,
    // leaving no frames; a partial last frame stays in data_ but isn't counted.
    size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format_.sdlFormat) / 8) *
                        std::max(format_.channels, 0);
    if (frameBytes > 0) frames_ = data_.size() / frameBytes;
    if (format_.frequency > 0)
        length_ = static_cast<float>(static_cast<double>(frames_) / format_.frequency);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, const void* bytes, size_t size,
                                              std::string& error) {
    // The upper limit is there because SDL takes the size as an int.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        error = "not a WAV file (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    if (!ChunksFit(static_cast<const uint8_t*>(bytes), size, error)) return nullptr;
    {
        const uint8_t *fmt = nullptr, *data = nullptr;
        size_t fmtSize = 0, dataSize = 0;
        FindChunks(static_cast<const uint8_t*>(bytes), size, fmt, fmtSize, data, dataSize);
        if (auto clip = Encoded(name, fmt, fmtSize, data, dataSize)) return clip;
    }
    // The 1 passed to SDL_LoadWAV_RW makes SDL close `rw` even on failure, so no path here does.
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
        // Only read failures name the file; errors from FromWav are passed on without the path.
        error = "can't read " + file.string() + ": " + why;
        return nullptr;
    }
    return FromWav(std::move(name), text->data(), text->size(), error);
}

}  // namespace engine
