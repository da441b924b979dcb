"""The two music pieces: a calm theme for the menu and a livelier one for play.

Each is longer than a minute and loops without a seam: notes that ring past the end are folded
onto the start, so the last sample leads into the first. They are stored as IMA ADPCM WAV (4 bits
a sample, which SDL reads like any WAV), mono at 22050 Hz, written by the standard library.
"""

import math
import os
import random
import struct

RATE = 22050  # soft pads and plucks need no more; the mixer converts when it loads them
PEAK = 10 ** (-12 / 20.0)  # well under the effects
TAU = 2 * math.pi

BLOCK_ALIGN = 512  # bytes per ADPCM block
SAMPLES_PER_BLOCK = (BLOCK_ALIGN - 4) * 2 + 1

_STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60,
          66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337,
          371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552,
          1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894,
          6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
          22385, 24623, 27086, 29794, 32767]
_INDEX = [-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8]


def _ima_encode(samples):
    """16-bit samples (a whole number of blocks) -> IMA ADPCM block data, mono."""
    assert len(samples) % SAMPLES_PER_BLOCK == 0
    out = bytearray()
    index = 0
    for b in range(0, len(samples), SAMPLES_PER_BLOCK):
        block = samples[b:b + SAMPLES_PER_BLOCK]
        pred = block[0]
        out += struct.pack("<hBB", pred, index, 0)
        nibbles = []
        for s in block[1:]:
            step = _STEPS[index]
            diff = s - pred
            nib = 0
            if diff < 0:
                nib, diff = 8, -diff
            vpdiff = step >> 3
            if diff >= step:
                nib |= 4
                diff -= step
                vpdiff += step
            step >>= 1
            if diff >= step:
                nib |= 2
                diff -= step
                vpdiff += step
            step >>= 1
            if diff >= step:
                nib |= 1
                vpdiff += step
            pred = pred - vpdiff if nib & 8 else pred + vpdiff
            pred = max(-32768, min(32767, pred))
            index = max(0, min(88, index + _INDEX[nib]))
            nibbles.append(nib)
        for k in range(0, len(nibbles), 2):
            out.append(nibbles[k] | (nibbles[k + 1] << 4))
    return bytes(out)


def write_adpcm(path, x):
    samples = [max(-32767, min(32767, int(round(v * 32767)))) for v in x]
    data = _ima_encode(samples)
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, RATE, RATE * BLOCK_ALIGN // SAMPLES_PER_BLOCK,
                      BLOCK_ALIGN, 4, 2, SAMPLES_PER_BLOCK)
    chunks = (b"fmt " + struct.pack("<I", len(fmt)) + fmt +
              b"fact" + struct.pack("<II", 4, len(samples)) +
              b"data" + struct.pack("<I", len(data)) + data)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)


def _hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


class Track:
    """A loop of `n` samples; every note is added modulo n, so tails wrap to the start."""

    def __init__(self, seconds):
        blocks = int(round(seconds * RATE / SAMPLES_PER_BLOCK))
        self.n = blocks * SAMPLES_PER_BLOCK
        self.x = [0.0] * self.n

    @property
    def seconds(self):
        return self.n / float(RATE)

    def add(self, start, seconds, fn):
        i0 = int(round(start * RATE))
        x, n = self.x, self.n
        for k in range(int(seconds * RATE)):
            x[(i0 + k) % n] += fn(k / float(RATE))

    def finish(self):
        mean = sum(self.x) / self.n
        x = [v - mean for v in self.x]
        peak = max(abs(v) for v in x) or 1.0
        return [v * PEAK / peak for v in x]


def _pluck(amp, f, decay=0.22, bright=0.25):
    return lambda t: amp * (1.0 if t > 0.004 else t / 0.004) * math.exp(-t / decay) * (
        math.sin(TAU * f * t) + bright * math.sin(TAU * 2 * f * t))


def _pad(amp, f, length):
    return lambda t: amp * math.sin(TAU * f * t) * math.sin(math.pi * min(1.0, t / length)) * (
        1 + 0.15 * math.sin(TAU * 0.5 * t))


def _bell(amp, f, decay=0.6):
    return lambda t: amp * min(1.0, t / 0.006) * math.exp(-t / decay) * (
        math.sin(TAU * f * t) + 0.3 * math.sin(TAU * 3.01 * f * t) * math.exp(-t / 0.15))


def _melody(rnd, chords, steps_per_bar, rest=0.3):
    """A tune from chord tones: a gentle walk, one note per step or a rest."""
    notes, last = [], 72
    for chord in chords:
        tones = sorted({m + 12 * o for m in chord for o in (1, 2) if 64 <= m + 12 * o <= 84})
        for s in range(steps_per_bar):
            if s > 0 and rnd.random() < rest:
                notes.append(None)
                continue
            near = sorted(tones, key=lambda m: abs(m - last) + rnd.uniform(0, 4))
            last = near[0] if s == 0 else near[min(1, len(near) - 1)]
            notes.append(last)
    return notes


# chords as MIDI notes (root low, then the upper voices)
C, G, AM, F, DM, EM = ((48, 52, 55, 60), (43, 50, 55, 59), (45, 52, 57, 60), (41, 48, 53, 57),
                       (50, 53, 57, 62), (40, 52, 55, 59))


def menu_theme():
    """About 65 s in three sections of eight bars (A, B, A'), slow pads, a plucked arpeggio and,
    from the second section on, a soft bell tune; the last bar's G leads back to the first C."""
    song = [C, G, AM, F, C, G, F, G,
            F, G, EM, AM, DM, G, C, C,
            C, G, AM, F, DM, F, G, G]
    tr = Track(65.0)
    bar = tr.seconds / len(song)
    rnd = random.Random(811)
    tune = _melody(rnd, song, 4, rest=0.35)
    for b, notes in enumerate(song):
        t0 = b * bar
        for m in notes[1:4]:
            tr.add(t0, bar + 0.8, _pad(0.13, _hz(m + 12), bar + 0.8))
        tr.add(t0, bar, lambda t, f=_hz(notes[0]): 0.3 * math.sin(TAU * f * t) * min(1.0, t / 0.05)
               * math.exp(-t / 1.6))
        for k, idx in enumerate([0, 1, 2, 3, 2, 1, 2, 3]):
            tr.add(t0 + k * bar / 8, 0.9, _pluck(0.18, _hz(notes[idx] + 12)))
        if b >= 8:
            for s in range(4):
                m = tune[b * 4 + s]
                if m is not None:
                    tr.add(t0 + s * bar / 4, 1.6, _bell(0.16, _hz(m)))
    return tr


def play_theme():
    """About 66 s at a walking pace: a plucked ostinato in sixteenths over a soft pulse (a low
    thump on the beats, a shaker between them), pads, and a tune that comes and goes by
    section."""
    song = [AM, F, C, G, AM, F, C, G,
            F, G, C, AM, F, G, EM, AM,
            AM, F, C, G, DM, F, G, G,
            F, G, C, AM, F, G, AM, G]
    tr = Track(66.0)
    bar = tr.seconds / len(song)
    beat = bar / 4
    rnd = random.Random(823)
    noise = [rnd.uniform(-1, 1) for _ in range(int(0.06 * RATE))]
    tune = _melody(rnd, song, 8, rest=0.4)
    for b, notes in enumerate(song):
        t0 = b * bar
        for m in notes[1:4]:
            tr.add(t0, bar + 0.5, _pad(0.07, _hz(m + 12), bar + 0.5))
        for k in range(16):
            idx = (0, 2, 1, 3, 2, 1, 3, 2)[k % 8]
            accent = 1.0 if k % 4 == 0 else 0.7
            tr.add(t0 + k * beat / 4, 0.5, _pluck(0.13 * accent, _hz(notes[idx] + 12), 0.12, 0.35))
        for k in range(4):
            tr.add(t0 + k * beat, 0.25, lambda t, f=_hz(notes[0]): 0.34 * math.exp(-t / 0.12) *
                   math.sin(TAU * (f * 2 + 60 * math.exp(-t / 0.03)) * t))
            tr.add(t0 + (k + 0.5) * beat, 0.06, lambda t: 0.05 * noise[min(len(noise) - 1,
                                                                           int(t * RATE))]
                   * math.exp(-t / 0.015))
        if 8 <= b < 16 or b >= 24:
            for s in range(8):
                m = tune[b * 8 + s]
                if m is not None:
                    tr.add(t0 + s * bar / 8, 0.7, _pluck(0.15, _hz(m), 0.25, 0.5))
    return tr


PIECES = [
    ("music_menu", menu_theme, "the menu's calm theme"),
    ("music_play", play_theme, "the livelier theme of play"),
]


def music_assets(reg):
    for name, fn, what in PIECES:
        tr = fn()
        x = tr.finish()
        rel = "Sounds/%s.wav" % name
        write_adpcm(reg.path(rel), x)
        reg.sounds[name] = {"file": rel, "seconds": round(tr.seconds, 3),
                            "what": "%s (IMA ADPCM, %d Hz, -12 dBFS, loops)" % (what, RATE),
                            "loop": True}
