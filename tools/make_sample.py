#!/usr/bin/env python3
"""Writes sample/song.mid: a short three-track piece in 4/4 at division 480 with a tempo change.

Track 1 holds the tempo map (120 then 90 quarter notes a minute from bar 3), the time
signature and the title; track 2 a melody on channel 1; track 3 a drum pattern on channel 10.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smfbuild import ev, eot, meta, smf, tempo, track  # noqa: E402

Q = 480  # ticks per quarter note


def conductor():
    return track(
        meta(0, 0x03, b"tracksnip sample"),
        meta(0, 0x58, bytes([4, 2, 24, 8])),
        tempo(0, 500000),
        tempo(8 * Q, 666667),
        eot(8 * Q),
    )


def melody():
    notes = [60, 62, 64, 65, 67, 69, 71, 72, 72, 71, 69, 67, 65, 64, 62, 60]
    events = [meta(0, 0x03, b"melody"), ev(0, 0xC0, 0)]
    for n in notes:
        events.append(ev(0, 0x90, n, 96))
        events.append(ev(Q, 0x80, n, 64))
    events.append(eot(0))
    return track(*events)


def drums():
    events = [meta(0, 0x03, b"drums")]
    for beat in range(16):
        kick_or_snare = 36 if beat % 2 == 0 else 38
        events.append(ev(0, 0x99, kick_or_snare, 100))
        events.append(ev(0, 0x99, 42, 80))
        events.append(ev(Q // 2, 0x89, kick_or_snare, 0))
        events.append(ev(0, 0x89, 42, 0))
        events.append(ev(Q // 2, 0x99, 42, 60))
        events.append(ev(0, 0x89, 42, 0))
    events.append(eot(0))
    return track(*events)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "sample", "song.mid")
    with open(out, "wb") as f:
        f.write(smf(1, Q, conductor(), melody(), drums()))


if __name__ == "__main__":
    main()
