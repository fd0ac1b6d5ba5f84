#!/usr/bin/env python3
"""Writes the fuzz seeds: the project's own files and a few public corpus files, each behind
two option-choosing bytes. Run from the repository; it overwrites fuzz/seeds."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from smfbuild import eot, ev, meta, smf, sysex, tempo, track  # noqa: E402

CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus", "jazz-soft")
PICKS = [(0, 0), (4, 6), (3, 0), (8, 9), (10, 11), (12, 0), (1, 7), (14, 2)]


def own_files():
    with open(os.path.join(HERE, "..", "sample", "song.mid"), "rb") as f:
        yield "song", f.read()
    yield "running-status", smf(0, 96, track(ev(0, 0x90, 60, 64), ev(96, 60, 0), ev(0, 0xC0, 5), ev(10, 6), eot()))
    yield "metas", smf(1, 480, track(tempo(0, 600000), meta(0, 0x58, bytes([4, 2, 24, 8])),
                                     meta(0, 0x59, b"\x01\x00"), meta(0, 0x54, b"\x01\x02\x03\x04\x05"),
                                     meta(0, 0x00, b"\x00\x01"), tempo(960, 300000), eot()),
                       track(sysex(0, b"\x7e\x7f\x09\x01\xf7"), ev(0, 0xF7, 1, 0), ev(0, 0x91, 70, 90), eot(900)),
                       track(eot()))
    yield "smpte", smf(0, 0xE728, track(ev(0, 0x90, 60, 64), ev(1000, 0x80, 60, 0), eot()))
    yield "rmid", riff_midi(smf(0, 96, track(ev(0, 0x90, 60, 64), ev(96, 0x80, 60, 0), meta(0, 0x01, b"x"), eot())))


def riff_chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_midi(midi):
    """A RIFF MIDI file: an INFO list with a name, then the MIDI file in its data chunk."""
    body = b"RMID" + riff_chunk(b"LIST", b"INFO" + riff_chunk(b"INAM", b"Seed\0")) + riff_chunk(b"data", midi)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    out = os.path.join(HERE, "seeds")
    files = list(own_files())
    for name in ["test-all-gm-percussion.mid", "test-karaoke-kar.mid", "test-multichannel-chords-2.mid",
                 "test-sysex-7x-08-0x-scale-tuning.mid", "test-corrupt-file-missing-byte.mid"]:
        with open(os.path.join(CORPUS, name), "rb") as f:
            files.append((name[:-4], f.read()))
    for i, (name, data) in enumerate(files):
        a, b = PICKS[i % len(PICKS)]
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes([a, b]) + data)


if __name__ == "__main__":
    main()
