// Writes the bytes of a PCM WAV file (RIFF header, "fmt " and "data" chunks) for audio tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace audiotest {

inline void PutLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// `frames` sample frames of a 440 Hz tone; 8-bit samples are unsigned, 16-bit signed.
inline std::string Wav(int channels, int rate, int bits, int frames) {
    const int blockAlign = channels * bits / 8;
    const auto dataBytes = static_cast<uint32_t>(frames * blockAlign);
    std::string d;
    d += "RIFF";
    PutLE(d, 36 + dataBytes, 4);
    d += "WAVE";
    d += "fmt ";
    PutLE(d, 16, 4);
    PutLE(d, 1, 2);  // PCM
    PutLE(d, static_cast<uint32_t>(channels), 2);
    PutLE(d, static_cast<uint32_t>(rate), 4);
    PutLE(d, static_cast<uint32_t>(rate * blockAlign), 4);
    PutLE(d, static_cast<uint32_t>(blockAlign), 2);
    PutLE(d, static_cast<uint32_t>(bits), 2);
    d += "data";
    PutLE(d, dataBytes, 4);
    for (int f = 0; f < frames; ++f) {
        double s = std::sin(2 * 3.14159265358979 * 440.0 * f / rate) * 0.5;
        for (int c = 0; c < channels; ++c) {
            if (bits == 8)
                PutLE(d, static_cast<uint32_t>(128 + std::lround(s * 127)), 1);
            else
                PutLE(d, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767))), 2);
        }
    }
    return d;
}

}  // namespace audiotest
