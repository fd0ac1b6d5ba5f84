#!/usr/bin/env python3
"""Writes the fuzz seeds of every target: for fuzz_run (fuzz/seeds) and fuzz_split
(fuzz/seeds-split), the project's own files, files that once showed faults and a few public
corpus files, each behind two option-choosing bytes; for fuzz_args (fuzz/seeds-args), command
lines. Run from the repository; it overwrites the three folders."""
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from smfbuild import chunk, eot, ev, header, meta, smf, sysex, tempo, track  # noqa: E402

CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus", "jazz-soft")
CORPUS_FILES = ["test-all-gm-percussion.mid", "test-karaoke-kar.mid", "test-multichannel-chords-2.mid",
                "test-sysex-7x-08-0x-scale-tuning.mid", "test-corrupt-file-missing-byte.mid"]
# The picks of the two leading bytes for the files that have none of their own, in turn.
RUN_PICKS = [(0x20, 0), (4, 6), (3, 0), (0x20 | 8, 9), (10, 11), (12, 0), (1, 7), (14, 2), (0x20 | 18, 19), (20, 0xC0 | 23)]
SPLIT_PICKS = [(0, 0), (1, 0xC0), (2, 3), (4, 0), (6, 11), (7, 0), (9, 17), (12, 0xC0 | 15), (13, 16), (18, 10)]
LONGEST_DELTA = 0x0FFFFFFF


def riff_chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_midi(midi):
    """A RIFF MIDI file: an INFO list with a name, then the MIDI file in its data chunk."""
    body = b"RMID" + riff_chunk(b"LIST", b"INFO" + riff_chunk(b"INAM", b"Seed\0")) + riff_chunk(b"data", midi)
    return b"RIFF" + struct.pack("<I", len(body)) + body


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
    yield "markers", smf(1, 96, track(meta(0, 0x58, bytes([3, 2, 24, 8])), meta(0, 0x06, b"Verse"),
                                      meta(288, 0x06, b"Chorus"), meta(288, 0x58, bytes([5, 3, 24, 8])),
                                      meta(0, 0x06, b"Verse"), eot(480)),
                         track(ev(0, 0x90, 60, 64), ev(300, 0x80, 60, 0), ev(0, 0x99, 36, 90), ev(500, 0x89, 36, 0),
                               eot()))


def lasting_past_2_31_ticks():
    """Nine of the longest deltas, some 2.4e9 ticks, between notes: times that once wrapped."""
    gaps = b"".join(meta(LONGEST_DELTA, 0x01) for _ in range(9))
    return smf(1, 96, track(tempo(0, 500000), gaps, eot()),
               track(ev(0, 0x9F, 60, 64), gaps, ev(0, 0x8F, 60, 0), ev(0, 0x90, 62, 64), ev(96, 0x80, 62, 0), eot()))


def two_longest_gaps():
    """A file of some 40 bytes lasting 5.4e8 ticks, which -every 1ticks once split into as many pieces."""
    return smf(0, 96, track(ev(0, 0x90, 60, 64), ev(LONGEST_DELTA, 0x80, 60, 0), ev(LONGEST_DELTA, 0x90, 62, 1),
                            eot()))


def promising_65535_tracks():
    """A header that promises 65,535 tracks before one of some 30 bytes: a line for each once."""
    return header(1, 65535, 96) + track(tempo(0, 500000), ev(0, 0x90, 60, 64), ev(96, 0x80, 60, 0), eot())


def marker_of_control_bytes():
    """Markers holding ESC, BEL and NUL, which once reached the terminal raw."""
    return smf(1, 96, track(meta(0, 0x06, b"\x1b[31mred\x07\x00"), meta(96, 0x06, b"Chorus\x1b]0;x\x07"), eot(96)),
               track(ev(0, 0x90, 60, 64), ev(150, 0x80, 60, 0), eot()))


def riff_raw_tag():
    """A RIFF file whose second chunk's tag is raw bytes and whose length runs past the end."""
    body = b"RMID" + b"\x00\x01\x00`" + struct.pack("<I", 1000) + b"abc"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def event_past_its_chunk():
    """A first track whose end-of-track event runs past its chunk to where the second track
    begins: a cut that stops reading it early looks for the second track at the chunk's end, a
    split that reads it all finds it."""
    first = ev(0, 0x90, 60, 64) + ev(960, 0x80, 60, 0) + eot()
    return header(1, 2, 96) + chunk(b"MTrk", first, len(first) - 2) + track(ev(0, 0x91, 64, 64), ev(960, 0x81, 64, 0),
                                                                           eot())


def plan_without_second_track():
    """The fuzzer's file of one damaged track of a header's 65,280 (format 0xFDFF): a split's
    plan lists its pieces while the split fails on the second track."""
    return (b"MThd\x00\x00\x00\x06\xfd\xff\xff\x00\x00`MTrk\x00\x00\x00\x10"
            b"\x01\x90<@tr`<\x00\x81\x99*p\x06\x00\xff/\x00")


def division_zero():
    """A division of 0 ticks a quarter note, where every bound in beats comes to tick 0."""
    return smf(0, 0, track(ev(0, 0x90, 60, 64), ev(96, 0x80, 60, 0), eot()))


# Files that once showed faults, with picks for fuzz_run and for fuzz_split.
REPRODUCERS = [
    ("past-2-31-ticks", lasting_past_2_31_ticks, [(15, 0), (0xA0 | 14, 0xC0 | 4)], [(19, 0), (2, 0xC0)]),
    ("every-tick", two_longest_gaps, [(0, 0)], [(5, 5), (0x80 | 5, 0)]),
    ("65535-tracks", promising_65535_tracks, [(0, 0), (1, 0)], [(2, 0), (0x80 | 17, 0)]),
    ("marker-control-bytes", marker_of_control_bytes, [(0x20 | 22, 25), (0x80 | 22, 23)], [(13, 4), (0x80 | 16, 0)]),
    ("riff-raw-tag", riff_raw_tag, [(0, 0), (0x40, 0)], [(0, 0)]),
    ("event-past-chunk", event_past_its_chunk, [(6, 0), (0x80 | 3, 0xC0)], [(14, 2), (12, 0xC0)]),
    ("plan-without-second-track", plan_without_second_track, [(0, 0)], [(0x80 | 4, 11)]),
    ("division-zero", division_zero, [(11, 0), (0x80 | 10, 0)], [(1, 0)]),
]

ARGUMENTS = [
    ["-chns", "1,10", "-fromsec", "1:30", "in.mid", "out.mid"],
    ["-list", "-json", "-trks", "2", "in.mid"],
    ["-every", "8bars", "-hop", "2bars", "in.mid", "p-%02d.mid"],
    ["-frombar", "2:1.5", "-tobar", "3", "-chase", "-restrike", "in.mid", "out.mid"],
    ["-frommarker", "Verse", "-tomarker", "Chorus#2", "-trim", "-nofiller", "in.mid", "out.mid"],
    ["-replace", "1,0,144", "in.mid", "out.mid"],
    ["-list", "-every", "marker", "in.mid"],
    ["-notrks", "2", "-nochns", "10", "-from", "480", "-to", "960", "in.mid", "out.mid"],
    ["-frombeat", "1.5", "-tobeat", "8", "in.mid", "out.mid"],
    ["-every", "1ticks", "-maxpieces", "20000", "in.mid", "p-%d.mid"],
    ["-frommarker", "\x1b[31mred\x07", "in.mid", "out.mid"],
    ["-chns", "\x1b[2J", "in.mid", "out.mid"],
    ["-roll", "out.svg", "-rollwidth", "800", "-chns", "10", "-every", "1bar", "in.mid"],
    ["-outdir", "cuts", "-j", "2", "-report", "r.json", "-chns", "10", "a.mid", "b.mid"],
    ["-list", "-json", "a.mid", "b.mid"],
    ["-every", "2beats", "in.mid", "100%%-p%03d.mid"],
    ["--help"],
    ["-ver"],
]


def write_folder(name, seeds):
    folder = os.path.join(HERE, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)
    for seed, data in seeds:
        with open(os.path.join(folder, seed), "wb") as f:
            f.write(data)


def picked(files, picks, reproducers_picks):
    """Each file behind its picks: the common files in turn through picks, each reproducer
    behind each of its own."""
    seeds = [(name, bytes(picks[i % len(picks)]) + data) for i, (name, data) in enumerate(files)]
    for name, make, picks_of in reproducers_picks:
        seeds += [(f"{name}-{k + 1}", bytes(p) + make()) for k, p in enumerate(picks_of)]
    return seeds


def main():
    files = list(own_files())
    for name in CORPUS_FILES:
        with open(os.path.join(CORPUS, name), "rb") as f:
            files.append((name[:-4], f.read()))
    write_folder("seeds", picked(files, RUN_PICKS, [(n, make, run) for n, make, run, _ in REPRODUCERS]))
    write_folder("seeds-split", picked(files, SPLIT_PICKS, [(n, make, split) for n, make, _, split in REPRODUCERS]))
    write_folder("seeds-args", [(f"line-{k + 1}", "\0".join(line).encode())
                                for k, line in enumerate(ARGUMENTS)])


if __name__ == "__main__":
    main()
