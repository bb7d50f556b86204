#!/usr/bin/env python3
"""Makes the two notification sounds that ship beside the program.

prishol_mail.wav: a soft two-note chime (new mail). budilnik.wav: three short rising bell
strokes (a reminder). Mono, 22050 Hz, 16 bit; each note is a sine with two quiet overtones and an
exponential decay, so neither sound clicks or grates. Run it again after changing a note; the
output is deterministic.
"""
import math
import os
import struct
import wave

RATE = 22050


def note(freq, start, length, volume, decay):
    """Samples (start offset in seconds, list of floats) of one struck note."""
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.008)  # 8 ms attack: no click
        env = attack * math.exp(-t * decay)
        s = (math.sin(2 * math.pi * freq * t)
             + 0.30 * math.sin(2 * math.pi * freq * 2 * t)
             + 0.12 * math.sin(2 * math.pi * freq * 3 * t))
        out.append(volume * env * s / 1.42)
    return start, out


def render(path, notes, total):
    buf = [0.0] * int(total * RATE)
    for start, samples in notes:
        off = int(start * RATE)
        for i, s in enumerate(samples):
            if off + i < len(buf):
                buf[off + i] += s
    # Fade the last 30 ms so the sound ends in silence.
    fade = int(0.03 * RATE)
    for i in range(fade):
        buf[-1 - i] *= i / fade
    peak = max(abs(s) for s in buf) or 1.0
    scale = 0.8 * 32767 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * scale))) for s in buf))


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "files")
    # E6 then A6: a bright, friendly "ding-dong" upwards.
    render(os.path.join(here, "prishol_mail.wav"),
           [note(1318.5, 0.0, 0.45, 0.8, 7.0), note(1760.0, 0.16, 0.55, 0.8, 6.0)], 0.72)
    # C6, E6, G6 struck three times in a row: an alarm that is noticed without being harsh.
    strokes = []
    for k in range(3):
        base = k * 0.42
        strokes += [note(1046.5, base, 0.30, 0.7, 9.0), note(1318.5, base + 0.09, 0.30, 0.7, 9.0),
                    note(1568.0, base + 0.18, 0.40, 0.7, 8.0)]
    render(os.path.join(here, "budilnik.wav"), strokes, 1.45)


if __name__ == "__main__":
    main()
