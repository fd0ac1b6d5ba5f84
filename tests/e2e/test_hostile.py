"""Hostile input: the corrupt files of the corpus and mutations made here (truncations, bad
tags, forged lengths, missing tracks, odd divisions, tempo 0). Every run ends with status 0 and
a file midicsv accepts, or with status 1 and one of the program's own error texts; a failed run
leaves an existing output as it was and no temporary file behind. Every listing is a JSON object
(status 1 when it tells of damage) or one of those error texts. Memory and time stay bounded."""
import json
import os
import re
import resource
import subprocess
import time
import unittest

import mido

from common import BINARY, TempDirTest, chunks, corpus_files, listing_tells_of_damage, midicsv_accepts
from smfbuild import chunk, eot, ev, header, meta, smf, sysex, tempo, track, vlq

SANITIZED = os.environ.get("TRACKSNIP_SANITIZED", "0") == "1"
ERROR_TEXT = re.compile(r"^Error: (premature EOF|expecting MTrk|expecting MThd|unexpected byte: 0x[0-9a-f]{2}"
                        r"|unexpected running status|delta time too large|malloc error!"
                        r"|the division gives no time scale"
                        r"|beat positions need a division in ticks per quarter note"
                        r"|track -?\d+ has \d+ bytes; location \d+ is past its end"
                        r"|track \d+ is not in the file \(it has \d+ tracks\)"
                        r"|the interval ends before it starts)$")
WHERE_TEXT = re.compile(r"^  in .+?(, track \d+)?, at byte \d+$")
OPTION_SETS = [[], ["-from", "480", "-to", "960"], ["-chns", "1,10"], ["-fromsec", "0.5", "-tosec", "2"],
               ["-frombeat", "1"], ["-trks", "2,3", "-to", "100"], ["-replace", "1,2,3"],
               ["-chase", "-restrike", "-trim", "-nochns", "10", "-from", "480"]]
PRECIOUS = b"an output that must survive"


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def base_files():
    names = ["test-multichannel-chords-1.mid", "test-karaoke-kar.mid", "test-sysex-7f-04-04-master-coarse-tuning.mid"]
    files = [read_file(f) for f in corpus_files() if os.path.basename(f) in names]
    song = smf(1, 480, track(tempo(0, 500000), meta(0, 0x58, bytes([4, 2, 24, 8])), tempo(960, 0), eot(960)),
               track(ev(0, 0xC0, 5), ev(0, 0x90, 60, 90), ev(500, 62, 90), ev(500, 0x80, 60, 0), eot()),
               track(sysex(0, b"\x7e\x7f\x09\x01\xf7"), ev(10, 0x99, 36, 100), ev(1000, 0x89, 36, 0), eot()))
    return files + [song]


def mutations(data):
    """(name, bytes) for many damaged versions of one file."""
    bounds, at = [], 0
    for tag, body in chunks(data):
        bounds += [at, at + 4, at + 8]
        at += 8 + len(body)
        bounds.append(at)
    for cut in sorted(set(bounds + list(range(0, len(data), max(1, len(data) // 24))))):
        yield "truncated at %d" % cut, data[:cut]
    for at in [b for b in bounds if b + 8 <= len(data)][::3]:
        if data[at:at + 4] in (b"MTrk", b"MThd"):
            yield "bad tag at %d" % at, data[:at] + b"MTrX" + data[at + 4:]
            for forged in (0x7FFFFFFF, 0xFFFFFFF0, 0x80000000, 0):
                yield "length %x at %d" % (forged, at), data[:at + 4] + forged.to_bytes(4, "big") + data[at + 8:]
    ntrks = int.from_bytes(data[10:12], "big")
    yield "ntrks too large", data[:10] + (ntrks + 5).to_bytes(2, "big") + data[12:]
    for division in (0, 0xE728, 0xE700, 0xFF01):
        yield "division %x" % division, data[:12] + division.to_bytes(2, "big") + data[14:]


def forged_events():
    yield "meta 0x7FFFFFFF", smf(0, 480, track(b"\x00\xff\x01" + vlq(0x7FFFFFFF) + b"abc"))
    yield "sysex five-byte length", smf(0, 480, track(b"\x00\xf0\x8f\xff\xff\xff\x7f" + b"x" * 40))
    yield "negative five-byte length", smf(0, 480, track(b"\x00\xff\x01\x88\x80\x80\x80\x00", eot()))
    yield "five-byte delta", smf(0, 480, track(b"\x8f\xff\xff\xff\x7f\xff\x01\x00", eot()))
    yield "huge delta sum", smf(0, 480, track(*[b"\x87\xff\xff\xff\x7f\xf7\x00"] * 4, eot()))
    yield "track 0xFFFFFFF0", header(0, 1, 480) + chunk(b"MTrk", eot(), 0xFFFFFFF0)
    yield "header 0xFFFFFFF0", chunk(b"MThd", b"\x00\x00\x00\x01\x01\xe0", 0xFFFFFFF0) + track(eot())




class Hostile(TempDirTest):
    def judge(self, name, data, options):
        src = self.write("in.mid", data)
        out = self.write("out.mid", PRECIOUS)
        p = subprocess.run([BINARY] + options + [src, out], capture_output=True, timeout=20)
        err = p.stderr.decode("utf-8", "replace")
        self.assertNotIn("runtime error", err)
        self.assertNotIn("Sanitizer", err)
        if p.returncode == 0 and (options == [] or options[0] == "-replace"):
            # Copied unparsed: each chunk is one of the input's (patched by -replace), or the
            # stand-in for a missing track. (midicsv is no judge here:
            # on a broken track it crashes or not from one run to the next.)
            for tag, body in chunks(self.read("out.mid"))[1:]:
                self.assertEqual(tag, b"MTrk")
                if body == b"\x00\xff/\x00":
                    continue
                copied = re.escape(body[:2]) + b"." + re.escape(body[3:]) if len(body) > 2 else re.escape(body)
                self.assertRegex(data, re.compile(copied, re.S), name)
        elif p.returncode == 0:
            ok, _ = midicsv_accepts(out)
            self.assertTrue(ok, "midicsv refused the output of %s %s" % (name, options))
        else:
            # The error's line, and for an error in the input's contents one that says where.
            self.assertEqual(p.returncode, 1, err)
            lines = err.splitlines()
            if WHERE_TEXT.match(lines[-1]):
                lines.pop()
            self.assertRegex(lines[-1], ERROR_TEXT)
            self.assertEqual(self.read("out.mid"), PRECIOUS)
        self.assertEqual(self.leftovers(), [])

    def test_corrupt_corpus_files(self):
        corrupt = [f for f in corpus_files()
                   if re.search(r"test-(corrupt|illegal|non-midi|not-a-midi|empty)|0xF[1-9A-F]-", f)]
        self.assertGreater(len(corrupt), 25)
        for f in corrupt:
            for options in OPTION_SETS:
                with self.subTest(os.path.basename(f), options=options):
                    self.judge(f, read_file(f), options)

    def test_mutations(self):
        for i, data in enumerate(base_files()):
            for name, mutated in mutations(data):
                for options in OPTION_SETS[:4] if i else OPTION_SETS:
                    with self.subTest(name, file=i, options=options):
                        self.judge(name, mutated, options)

    def test_forged_lengths(self):
        for name, data in forged_events():
            for options in OPTION_SETS:
                with self.subTest(name, options=options):
                    self.judge(name, data, options)

    def test_listings(self):
        inputs = [(n, d) for data in base_files() for n, d in mutations(data)] + list(forged_events())
        for name, data in inputs:
            with self.subTest(name):
                p = subprocess.run([BINARY, "-list", "-json", self.write("in.mid", data)], capture_output=True, timeout=20)
                err = p.stderr.decode("utf-8", "replace")
                self.assertNotIn("runtime error", err)
                self.assertNotIn("Sanitizer", err)
                listed = json.loads(p.stdout.decode("utf-8"))
                if "tracks" not in listed:  # the object of the error, whose lines stderr has
                    self.assertEqual(p.returncode, 1)
                    lines = err.splitlines()
                    if WHERE_TEXT.match(lines[-1]):
                        lines.pop()
                    self.assertRegex(lines[-1], ERROR_TEXT)
                    self.assertIn(listed["error"]["message"], lines[-1])
                    continue
                self.assertEqual(p.returncode, 1 if listing_tells_of_damage(listed) else 0, listed["warnings"])


class MissingTracks(TempDirTest):
    """A header that promises tracks the file lacks: one line for a run of them, one for a single
    track, status 0, and an output whose header counts exactly the chunks written (a stand-in
    for each missing track that is written)."""

    def test_a_run_of_missing_tracks_is_said_once(self):
        notes = track(ev(0, 0x90, 60, 100), ev(96, 0x80, 60, 0), meta(0, 0x01, b"missing track"), eot())
        forged = header(1, 65535, 96) + notes
        self.assertEqual(len(forged), 51)
        src = self.write("forged.mid", forged)
        line = "Error: tracks 2 to 65535 are missing from the input\n"
        cases = [  # the options, the outputs (None: a split), the error stream, the tracks written
            ([], ["out.mid"], line, 65535),
            (["-trks", "1,3"], ["out.mid"], line, 2),
            (["-chns", "1", "-from", "10"], ["out.mid"], line + "warning: the cut holds no note\n", 65535),
            (["-replace", "0,0,144"], ["out.mid"], line, 65535),
            (["-trks", "1,65535", "-every", "48ticks"], ["p-1.mid", "p-2.mid"], line + "warning: piece 2 holds no note\n", 2),
        ]
        for options, outputs, err, written in cases:
            with self.subTest(options=options):
                target = self.path("p-%d.mid" if "-every" in options else "out.mid")
                p = subprocess.run([BINARY] + options + [src, target], capture_output=True, timeout=60)
                self.assertEqual((p.returncode, p.stderr.decode()), (0, err))
                for name in outputs:
                    data = self.read(name)
                    self.assertEqual(int.from_bytes(data[10:12], "big"), written)
                    tracks = chunks(data)[1:]
                    self.assertEqual(len(tracks), written)
                    self.assertEqual(set(tracks[1:]), {(b"MTrk", b"\x00\xff/\x00")})  # the stand-ins
                    if written < 32768:  # (mido and midicsv read 65535 tracks as -1)
                        self.assertEqual(len(mido.MidiFile(self.path(name)).tracks), written)
                    os.remove(self.path(name))

    def test_a_single_missing_track_keeps_its_line(self):
        src = self.write("short.mid", header(1, 4, 96) + track(eot()) * 3)
        p = subprocess.run([BINARY, src, self.path("out.mid")], capture_output=True, timeout=20)
        self.assertEqual((p.returncode, p.stderr), (0, b"Error: track 4 is missing from the input\n"))
        self.assertEqual(len(chunks(self.read("out.mid"))), 5)
        # A patch of a missing track: the missing tracks before it are said before its error.
        src = self.write("one.mid", header(1, 4, 96) + track(eot()))
        p = subprocess.run([BINARY, "-replace", "2,0,0", src, self.path("out.mid")], capture_output=True, timeout=20)
        self.assertEqual((p.returncode, p.stderr), (1, b"Error: track 2 is missing from the input\n"
                                                       b"Error: track 2 has 0 bytes; location 0 is past its end\n"))


class Bounds(TempDirTest):
    def peak(self, args):
        """Peak RSS in MiB and wall seconds of one run, measured by GNU time (a small parent,
        so that the figure is the program's own)."""
        start = time.monotonic()
        p = subprocess.run(["/usr/bin/time", "-f", "%M", BINARY] + args, capture_output=True)
        seconds = time.monotonic() - start
        return int(p.stderr.decode().split()[-1]) / 1024, seconds

    @unittest.skipIf(SANITIZED, "the sanitizers' own memory and time dominate")
    def test_forged_lengths_cost_no_memory(self):
        for name, data in forged_events():
            with self.subTest(name):
                src = self.write("in.mid", data)
                for args in (["-from", "1", src, self.path("out.mid")], [src, self.path("out.mid")], ["-list", src]):
                    rss, seconds = self.peak(args)
                    self.assertLess(rss, 8, "MiB")
                    self.assertLess(seconds, 1.0)

    @unittest.skipIf(SANITIZED, "the sanitizers' own memory and time dominate")
    def test_a_megabyte_in_well_under_a_second(self):
        notes = b"".join(ev(1, 0x90 | (i % 16), i % 128, 64) + ev(1, 0x80 | (i % 16), i % 128, 0) for i in range(60000))
        big_sysex = sysex(0, b"\x43" * (1 << 20) + b"\xf7")
        for data in (smf(1, 480, track(notes, eot()), track(notes, eot())), smf(0, 480, track(big_sysex, eot()))):
            self.assertLess(len(data), 1 << 21)
            src = self.write("in.mid", data)
            for options in ([], ["-from", "100"], ["-chns", "1", "-fromsec", "0.1"],
                            ["-chase", "-restrike", "-trim", "-from", "100"]):
                rss, seconds = self.peak(options + [src, self.path("out.mid")])
                self.assertLess(seconds, 1.0)
                self.assertLess(rss, 3 * len(data) / 2**20 + 8)

    @unittest.skipIf(SANITIZED, "the sanitizers need more address space than the limit leaves")
    def test_allocation_failure_is_reported(self):
        # A real 40 MiB chunk under a 48 MiB address-space limit: its track buffer cannot be had.
        src = self.write("in.mid", smf(0, 480, track(sysex(0, b"\x43" * (40 << 20)), eot())))
        self.write("out.mid", PRECIOUS)
        limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (48 << 20, 48 << 20))  # noqa: E731
        p = subprocess.run([BINARY, src, self.path("out.mid")], capture_output=True, preexec_fn=limit)
        self.assertEqual((p.returncode, p.stderr), (1, b"Error: malloc error!\n"))
        self.assertEqual(self.read("out.mid"), PRECIOUS)
        self.assertEqual(self.leftovers(), [])

    @unittest.skipIf(SANITIZED, "timing under sanitizers is not the program's")
    def test_time_is_linear_in_a_sysex_dump(self):
        times = []
        for mib in (2, 8):
            src = self.write("in.mid", smf(0, 480, track(sysex(0, b"\x43" * (mib << 20) + b"\xf7"), eot())))
            times.append(min(self.peak(["-from", "1", src, self.path("out.mid")])[1] for _ in range(5)))
        self.assertLess(times[1] / times[0], 8)  # quadratic growth would give 16


if __name__ == "__main__":
    unittest.main()
