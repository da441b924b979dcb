"""Synthesised sound effects: 16-bit PCM mono WAV, 44100 Hz, peaks at -3 dBFS."""

import math
import os
import random
import struct
import wave

RATE = 44100
PEAK = 10 ** (-3 / 20.0)
TAU = 2 * math.pi


def _n(seconds):
    return int(round(seconds * RATE))


def _fade(x, fin=0.004, fout=0.02):
    n = len(x)
    mean = sum(x) / n
    x = [v - mean for v in x]
    a, b = _n(fin), _n(fout)
    for i in range(min(a, n)):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(b, n)):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return x


def _normalise(x):
    peak = max(abs(v) for v in x) or 1.0
    return [v * PEAK / peak for v in x]


def _write(path, x, rate=RATE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


class BandPass:
    """RBJ band-pass biquad (constant peak gain) whose centre can move per sample."""

    def __init__(self, q):
        self.q = q
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x, f):
        w0 = TAU * min(f, RATE * 0.45) / RATE
        alpha = math.sin(w0) / (2 * self.q)
        a0 = 1 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2 * math.cos(w0) / a0, (1 - alpha) / a0
        y = b0 * x + b2 * self.x2 - a1 * self.y1 - a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


class LowPass:
    def __init__(self, f):
        self.k = 1 - math.exp(-TAU * f / RATE)
        self.y = 0.0

    def __call__(self, x):
        self.y += self.k * (x - self.y)
        return self.y


def _env(t, attack, decay):
    """Attack then exponential decay (time constant `decay`)."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


# --- the sounds -----------------------------------------------------------------------------

def string_pull():
    """A creaking draw: resonant wooden grains at a rising rate over a stretching hiss."""
    rnd = random.Random(101)
    n = _n(0.5)
    x = [0.0] * n
    # creak grains
    t, k = 0.02, 0
    while t < 0.46:
        rate = 38 + 70 * (t / 0.46)
        amp = (0.5 + 0.5 * math.sin(math.pi * t / 0.5)) * rnd.uniform(0.6, 1.0)
        f = rnd.uniform(700, 1100) + 500 * t
        start = _n(t)
        for i in range(_n(0.012)):
            if start + i >= n:
                break
            tt = i / float(RATE)
            x[start + i] += amp * math.exp(-tt / 0.0025) * math.sin(TAU * f * tt)
        t += 1.0 / rate * rnd.uniform(0.8, 1.2)
        k += 1
    # string stretch: band-passed noise rising in pitch
    bp = BandPass(6.0)
    for i in range(n):
        tt = i / float(RATE)
        f = 400 + 900 * tt / 0.5
        x[i] += 0.6 * bp(rnd.uniform(-1, 1), f) * min(1.0, tt / 0.15)
    return _fade(x, 0.02, 0.06)


def string_release():
    """A twang: a plucked string (Karplus-Strong) with a low thump."""
    rnd = random.Random(202)
    n = _n(0.3)
    f = 98.0
    period = int(RATE / f)
    buf = [rnd.uniform(-1, 1) for _ in range(period)]
    lp = LowPass(3000)
    buf = [lp(v) for v in buf]
    x = []
    idx = 0
    for i in range(n):
        a = buf[idx % period]
        b = buf[(idx + 1) % period]
        v = 0.996 * 0.5 * (a + b)
        buf[idx % period] = v
        x.append(a)
        idx += 1
    for i in range(n):
        t = i / float(RATE)
        x[i] *= math.exp(-t / 0.09)
        x[i] += 0.9 * math.exp(-t / 0.03) * math.sin(TAU * (70 - 40 * t) * t)
        # a bright snap at the start
        if t < 0.01:
            x[i] += 0.5 * (1 - t / 0.01) * rnd.uniform(-1, 1)
    return _fade(x, 0.001, 0.05)


def arrow_swoosh():
    """A whoosh: noise through a sweeping resonant band-pass, swelling then fading."""
    rnd = random.Random(303)
    n = _n(0.6)
    bp1, bp2 = BandPass(2.5), BandPass(4.0)
    lp = LowPass(5000)
    x = []
    for i in range(n):
        t = i / float(RATE)
        u = t / 0.6
        f = 500 + 2200 * math.sin(math.pi * min(1.0, u * 1.15)) ** 2
        amp = math.sin(math.pi * u) ** 1.5 * (1 - 0.4 * u)
        w = rnd.uniform(-1, 1)
        v = bp1(w, f) + 0.5 * bp2(w, f * 1.9)
        x.append(lp(v) * amp)
    return _fade(x, 0.01, 0.08)


def wall_hit():
    """A wooden thunk: a falling low tone, wooden body modes and a short click."""
    rnd = random.Random(404)
    n = _n(0.3)
    lp = LowPass(2500)
    modes = [(190, 0.6, 0.05), (420, 0.35, 0.03), (890, 0.2, 0.015), (1630, 0.12, 0.008)]
    x = []
    for i in range(n):
        t = i / float(RATE)
        f0 = 120 + 90 * math.exp(-t / 0.02)
        v = math.exp(-t / 0.07) * math.sin(TAU * f0 * t)
        for (f, a, d) in modes:
            v += a * math.exp(-t / d) * math.sin(TAU * f * t)
        # the shaft quivering in the wood
        v += 0.12 * math.exp(-t / 0.08) * math.sin(TAU * 260 * t) * (0.5 + 0.5 * math.sin(TAU * 32 * t))
        if t < 0.006:
            v += 0.8 * lp(rnd.uniform(-1, 1)) * (1 - t / 0.006)
        x.append(v)
    return _fade(x, 0.0008, 0.05)


def apple_burst():
    """A juicy splat: a wet noise burst, squelches and droplets."""
    rnd = random.Random(505)
    n = _n(0.3)
    x = [0.0] * n
    lp = LowPass(1800)
    for i in range(n):
        t = i / float(RATE)
        x[i] += 1.0 * lp(rnd.uniform(-1, 1)) * _env(t, 0.002, 0.035)
    for (t0, f0, f1, dur, a) in [(0.0, 900, 180, 0.07, 0.7), (0.025, 700, 150, 0.09, 0.5),
                                 (0.06, 1200, 300, 0.05, 0.3)]:
        ph = 0.0
        for i in range(_n(dur)):
            j = _n(t0) + i
            if j >= n:
                break
            tt = i / float(RATE)
            f = f1 + (f0 - f1) * math.exp(-tt / (dur * 0.35))
            ph += TAU * f / RATE
            x[j] += a * math.sin(ph) * math.sin(math.pi * tt / dur)
    for k in range(9):
        t0 = rnd.uniform(0.04, 0.24)
        f = rnd.uniform(1500, 3200)
        a = rnd.uniform(0.08, 0.2)
        ph = 0.0
        for i in range(_n(0.025)):
            j = _n(t0) + i
            if j >= n:
                break
            tt = i / float(RATE)
            ph += TAU * (f + 2500 * tt / 0.025) / RATE
            x[j] += a * math.sin(ph) * math.exp(-tt / 0.006)
    return _fade(x, 0.001, 0.05)


def button_click():
    """A soft pop."""
    rnd = random.Random(606)
    n = _n(0.08)
    x = []
    ph = 0.0
    lp = LowPass(4000)
    for i in range(n):
        t = i / float(RATE)
        f = 600 + 900 * math.exp(-t / 0.012)
        ph += TAU * f / RATE
        v = math.sin(ph) * _env(t, 0.001, 0.018)
        v += 0.25 * lp(rnd.uniform(-1, 1)) * _env(t, 0.0005, 0.003)
        x.append(v)
    return _fade(x, 0.001, 0.02)


def _bell(x, t0, freq, dur, amp, decay=0.25):
    start = _n(t0)
    for i in range(_n(dur)):
        j = start + i
        if j >= len(x):
            break
        t = i / float(RATE)
        e = min(1.0, t / 0.004) * math.exp(-t / decay)
        x[j] += amp * e * (math.sin(TAU * freq * t) + 0.35 * math.sin(TAU * 2 * freq * t) * math.exp(-t / 0.08)
                           + 0.12 * math.sin(TAU * 3 * freq * t) * math.exp(-t / 0.04))


def win():
    """A short bright jingle: a rising arpeggio into a held major chord with sparkle."""
    rnd = random.Random(707)
    n = _n(1.05)
    x = [0.0] * n
    notes = [523.25, 659.25, 783.99, 1046.5]
    for k, f in enumerate(notes):
        _bell(x, 0.0 + 0.1 * k, f, 0.5, 0.5, 0.18)
    for f in (523.25, 659.25, 783.99, 1046.5):
        _bell(x, 0.42, f, 0.63, 0.32, 0.3)
    for k in range(10):
        _bell(x, 0.42 + 0.05 * k + rnd.uniform(0, 0.02), rnd.choice([2093.0, 2637.0, 3136.0]), 0.12,
              0.06, 0.04)
    return _fade(x, 0.002, 0.12)


def lose():
    """A short descending tone: three falling notes, the last one sagging with vibrato."""
    n = _n(0.8)
    x = [0.0] * n
    plan = [(0.0, 0.2, 392.0, 392.0), (0.2, 0.2, 349.2, 349.2), (0.4, 0.4, 311.1, 233.1)]
    for (t0, dur, f0, f1) in plan:
        ph = 0.0
        start = _n(t0)
        for i in range(_n(dur)):
            j = start + i
            if j >= n:
                break
            t = i / float(RATE)
            u = t / dur
            f = f0 + (f1 - f0) * u * u
            if f0 != f1:
                f *= 1 + 0.012 * math.sin(TAU * 6 * t)
            ph += TAU * f / RATE
            # a soft square-ish (odd harmonics) tone
            v = math.sin(ph) + 0.3 * math.sin(3 * ph) + 0.12 * math.sin(5 * ph)
            e = min(1.0, t / 0.01) * min(1.0, (dur - t) / 0.03) * math.exp(-t / (0.5 * dur))
            x[j] += 0.5 * v * e
    return _fade(x, 0.003, 0.06)


SOUNDS = [
    ("string_pull", string_pull, "a creaking draw"),
    ("string_release", string_release, "a twang"),
    ("arrow_swoosh", arrow_swoosh, "a whoosh"),
    ("wall_hit", wall_hit, "a wooden thunk"),
    ("apple_burst", apple_burst, "a juicy splat"),
    ("button_click", button_click, "a soft click"),
    ("win", win, "a short bright jingle"),
    ("lose", lose, "a short descending tone"),
]


def sound_assets(reg):
    for name, fn, what in SOUNDS:
        x = _normalise(fn())
        rel = "Sounds/%s.wav" % name
        _write(reg.path(rel), x)
        reg.sounds[name] = {"file": rel, "seconds": round(len(x) / float(RATE), 3),
                            "what": what}
