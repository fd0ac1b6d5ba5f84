"""Shared pieces of the end-to-end tests: the built binary, the corpus, temporary folders,
two independent judges of a MIDI file (midicsv and mido), and the exact conversion of seconds
into ticks."""
import glob
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TRACKSNIP_SOURCE", os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools"))

import mido  # noqa: E402
import smfbuild  # noqa: E402,F401

BINARY = os.environ.get("TRACKSNIP", os.path.join(SOURCE, "build", "tracksnip"))
CORPUS = os.environ.get("TRACKSNIP_CORPUS", os.path.join(SOURCE, "..", "shared", "corpus"))


def corpus_files():
    return sorted(glob.glob(os.path.join(CORPUS, "**", "*.mid"), recursive=True))


def run(args, stdin=None, timeout=30):
    """Runs tracksnip; returns (status, stdout bytes, stderr text)."""
    p = subprocess.run([BINARY] + list(args), input=stdin, capture_output=True, timeout=timeout)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def chunks(data):
    """The chunks of a MIDI file as (tag, data) pairs, header first."""
    out, at = [], 0
    while at + 8 <= len(data):
        n = int.from_bytes(data[at + 4:at + 8], "big")
        out.append((data[at:at + 4], data[at + 8:at + 8 + n]))
        at += 8 + n
    return out


def midicsv_accepts(path, limit=1 << 24):
    """midicsv reads the whole file to its end. (It can loop forever on a broken track, so its
    output is bounded: a file that makes it print more than limit bytes is refused.)"""
    with subprocess.Popen(["midicsv", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as p:
        out = p.stdout.read(limit + 1)
        if len(out) > limit:
            p.kill()
    ok = len(out) <= limit and p.returncode == 0 and b"End_of_file" in out
    return ok, out.decode("latin-1")


def load(path):
    return mido.MidiFile(path)


def judged_files():
    """The corpus files that tracksnip parses to their end and mido reads, so that mido can judge
    what tracksnip makes of them. (mido refuses running status that goes on after a
    system-exclusive event, which players and tracksnip read.)"""
    files = []
    for f in corpus_files():
        if os.path.getsize(f) <= 14 or run(["-from", "0", "-to", "0", f, os.devnull])[0] != 0:
            continue
        try:
            load(f)
        except (EOFError, OSError, ValueError, KeyError, IndexError):
            continue
        files.append(f)
    return files


def tempo_segments(first_track, division):
    """(tick, tempo, seconds) records of the first track's tempo map (the first 1999, as the
    program keeps them), the seconds exact: Fractions, the sum of tempo times ticks."""
    segs = [(0, 500000, Fraction(0))]
    tick, current = 0, 500000
    for m in first_track:
        tick += m.time
        if m.type == "set_tempo":
            t0, _, s0 = segs[-1]
            segs.append((tick, m.tempo, s0 + Fraction(current * (tick - t0), 10 ** 6 * division)))
            current = m.tempo
    return segs[:1999]


def seconds_to_tick(segs, s, division):
    """The last tick whose exact time is at or before s seconds: a decimal text, a Fraction, or a
    float taken as the decimal of its repr."""
    s = Fraction(repr(s)) if isinstance(s, float) else Fraction(s)
    tick, tempo, start = [seg for seg in segs if seg[2] <= s][-1]
    return tick + math.floor((s - start) * 10 ** 6 * division / tempo)


def tick_seconds(segs, tick, division):
    """The exact time of tick (0 or more): a Fraction."""
    start, tempo, seconds = [seg for seg in segs if seg[0] <= tick][-1]
    return seconds + Fraction(tempo * (tick - start), 10 ** 6 * division)


def duration_line(seconds):
    """A length in seconds as the program prints it: 6 decimals, rounded half to even."""
    micro = round(Fraction(seconds) * 10 ** 6)
    return "%s%d.%06d" % ("-" if seconds < 0 else "", abs(micro) // 10 ** 6, abs(micro) % 10 ** 6)


def absolute(track):
    """(absolute tick, message) for every message of a mido track."""
    t, out = 0, []
    for m in track:
        t += m.time
        out.append((t, m))
    return out


def mido_seconds(first_track, division, tick):
    """Seconds at a tick by mido's tick2second over the first track's tempo changes."""
    total, at, current = 0.0, 0, 500000
    for m in first_track:
        if at + m.time > tick:
            break
        total += mido.tick2second(m.time, division, current)
        at += m.time
        if m.type == "set_tempo":
            current = m.tempo
    return total + mido.tick2second(tick - at, division, current)


def listing_tells_of_damage(listed):
    """A JSON listing tells of a damaged file (and its status is 1): a track that could not be
    read to its end, tracks missing, or no header at all."""
    return (any(t["error"] for t in listed["tracks"]) or len(listed["tracks"]) < listed["track_count"]
            or "the input ends before its header chunk" in listed["warnings"])


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tracksnip-e2e-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        p = self.path(name)
        with open(p, "wb") as f:
            f.write(data)
        return p

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def leftovers(self):
        return [n for n in os.listdir(self.dir) if "tracksnip-" in n]
