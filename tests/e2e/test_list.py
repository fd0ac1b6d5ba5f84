"""The listing, run as the program: small files built here against their exact facts; every
corpus file listed, its facts judged by mido where mido reads it too; the dry run of a cut
against the listing of the file that cut writes."""
import codecs
import json
import os
import re
import unittest

from common import TempDirTest, absolute, corpus_files, listing_tells_of_damage, load, mido_seconds, run
from smfbuild import eot, ev, meta, smf, tempo, track

LATIN1_BYTE = "tracksnip-latin1"
codecs.register_error(LATIN1_BYTE, lambda e: (e.object[e.start:e.start + 1].decode("latin-1"), e.start + 1))


def file_text(data):
    """Bytes from a file as the listing reads them: UTF-8 where valid, each other byte Latin-1."""
    return data.decode("utf-8", LATIN1_BYTE)


def timesig(delta, numerator, power):
    return meta(delta, 0x58, bytes([numerator, power, 24, 8]))


def note(delta, key, channel=0, velocity=90):
    return ev(delta, 0x90 | channel, key, velocity)


def at(tick, seconds, bar, beat):
    return {"tick": tick, "seconds": seconds, "bar": bar, "beat": beat}


# name, file, status, facts the listing holds (a dict holds at least these keys; a list exactly
# these elements)
CASES = [
    ("4/4 without a time signature",
     smf(1, 480, track(note(0, 60), note(2160, 62), note(5040, 64), eot(480))), 0,
     {"division": 480, "smpte": None, "length": {"ticks": 7680, "seconds": 8, "bars": 4}, "time_signatures": [],
      "tempos": [], "tracks": [{"number": 1, "notes": 3, "first": at(0, 0, 1, 1), "last": at(7200, 7.5, 4, 4)}],
      "warnings": []}),
    ("3/4",
     smf(1, 480, track(timesig(0, 3, 2), note(960, 60), note(480, 60), note(2400, 60), eot(480))), 0,
     {"length": {"ticks": 4320, "bars": 3}, "time_signatures": [{"tick": 0, "bar": 1, "numerator": 3, "denominator": 4}],
      "tracks": [{"first": at(960, 1, 1, 3), "last": at(3840, 4, 3, 3)}]}),
    ("6/8 counts eighths",
     smf(1, 480, track(timesig(0, 6, 3), note(240, 60), note(1200, 60), note(600, 60), eot(840))), 0,
     {"length": {"ticks": 2880, "bars": 2}, "tracks": [{"first": at(240, 0.25, 1, 2), "last": at(2040, 2.125, 2, 3.5)}]}),
    ("3/4 to 4/4 inside bar 2",
     smf(1, 480, track(timesig(0, 3, 2), note(1440, 60), note(479, 61), timesig(1, 4, 2), note(0, 62), note(1920, 63),
                       eot(1920))), 0,
     {"length": {"ticks": 5760, "bars": 4},
      "time_signatures": [{"tick": 0, "bar": 1, "numerator": 3, "denominator": 4},
                          {"tick": 1920, "bar": 3, "numerator": 4, "denominator": 4}],
      "tracks": [{"notes": 4, "first": at(1440, 1.5, 2, 1), "last": at(3840, 4, 4, 1)}]}),
    ("tempos, markers and key signatures of every track",
     smf(1, 480, track(tempo(0, 500000), meta(0, 0x06, b"Intro"), tempo(960, 1000000), eot(960)),
         track(meta(0, 0x59, bytes([0xFF, 0])), meta(1920, 0x06, b"Verse"), eot())), 0,
     {"tempos": [{"tick": 0, "seconds": 0, "bar": 1, "beat": 1, "us_per_quarter": 500000, "bpm": 120},
                 {"tick": 960, "seconds": 1, "bar": 1, "beat": 3, "us_per_quarter": 1000000, "bpm": 60}],
      "markers": [{"tick": 0, "seconds": 0, "bar": 1, "beat": 1, "track": 1, "text": "Intro"},
                  {"tick": 1920, "seconds": 3, "bar": 2, "beat": 1, "track": 2, "text": "Verse"}],
      "key_signatures": [{"tick": 0, "track": 2, "sharps": -1, "minor": False, "name": "F major"}],
      "length": {"ticks": 1920, "seconds": 3, "bars": 1}}),
    ("programs, channels and the range of the notes",
     smf(0, 96, track(meta(0, 0x03, b"Strings"), ev(0, 0xC0, 40), note(0, 21), ev(10, 0xC0, 41), ev(0, 0xC0, 40),
                      ev(0, 0xC9, 0), note(0, 36, 9), note(0, 108, 0, 0), note(5, 108, 3), ev(0, 0xB5, 7, 100),
                      eot())), 0,
     {"tracks": [{"name": "Strings", "channels": [1, 4, 6, 10], "notes": 3, "lowest": "A0", "highest": "C8",
                  "lowest_number": 21, "highest_number": 108,
                  "programs": [{"channel": 1, "program": 40, "name": "Violin", "tick": 0},
                               {"channel": 1, "program": 41, "name": "Viola", "tick": 10},
                               {"channel": 10, "program": 0, "name": "drums", "tick": 10}]}]}),
    ("notes by channel, lyrics and karaoke texts",
     smf(1, 480, track(meta(0, 0x01, b"@KMIDI KARAOKE FILE"), meta(0, 0x01, b"not a header"), eot()),
         track(meta(0, 0x01, b"@TSong"), meta(0, 0x01, b"\\Hel"), meta(0, 0x05, b"lo"), note(0, 60, 9), note(0, 61, 1),
               note(10, 62, 9), note(0, 63, 2, 0), eot()),
         track(meta(0, 0x01, b"a comment"), meta(0, 0x05, b"la"), note(0, 64, 15), eot())), 0,
     {"tracks": [{"notes_per_channel": {}, "lyrics": 1}, {"notes_per_channel": {"2": 1, "10": 2}, "lyrics": 2},
                 {"notes_per_channel": {"16": 1}, "lyrics": 1}]}),
    ("names and texts outside UTF-8",
     smf(1, 480, track(meta(0, 0x03, b"Caf\xe9 \xc3\xa9 \x01\""), meta(0, 0x06, b"\xff\xfe"), eot())), 0,
     {"tracks": [{"name": "Caf\u00e9 \u00e9 \u0001\""}], "markers": [{"text": "\u00ff\u00fe"}]}),
    ("SMPTE time has no bars",
     smf(0, 0xE728, track(timesig(0, 3, 2), note(0, 60), note(500, 62), eot(2000))), 0,
     {"division": None, "smpte": {"fps": 25, "ticks_per_frame": 40},
      "length": {"ticks": 2500, "seconds": 2.5, "bars": None},
      "time_signatures": [{"tick": 0, "bar": None, "numerator": 3, "denominator": 4}],
      "tracks": [{"first": at(0, 0, None, None), "last": at(500, 0.5, None, None)}]}),
    ("a damaged track, and the track after it",
     smf(1, 480, track(eot()), track(note(0, 60), ev(100, 0xF4), eot()), track(note(0, 64), note(10, 65), eot())), 1,
     {"tracks": [{"number": 1, "error": None}, {"number": 2, "notes": 1, "error": "unexpected byte: 0xf4 at tick 100"},
                 {"number": 3, "notes": 2, "error": None}],
      "warnings": ["track 2: unexpected byte: 0xf4 at tick 100"]}),
    ("cut short inside the second of three tracks",
     smf(1, 480, track(eot()), track(note(0, 60), note(10, 62), eot()), track(eot()))[:-18], 1,
     {"track_count": 3, "tracks": [{"number": 1}, {"number": 2, "notes": 1, "error": "premature EOF at tick 10"}],
      "warnings": ["track 2: premature EOF at tick 10", "track 3 is missing from the input"]}),
    ("loose ends are warnings only",
     smf(1, 480, track(note(0, 60)), track(eot(), note(5, 61))), 0,
     {"warnings": ["track 1 has no end-of-track event", "track 2 has events after its end-of-track event"]}),
    ("more tempo changes than the tempo map holds",
     smf(1, 480, track(*[tempo(10, 500000 + i) for i in range(2000)], eot())), 0,
     {"tempos": [{"tick": 10 * (i + 1), "us_per_quarter": 500000 + i} for i in range(1998)],
      "warnings": ["track 1: 2 tempo events after the first 1998 are left out of the tempo map; later times follow "
                   "the last tempo it holds, as a cut's do"]}),
]


class Listing(TempDirTest):
    def listing(self, path, *options):
        """(status, the parsed JSON listing or None, stderr) of tracksnip -list -json."""
        status, out, err = run(["-list", "-json"] + list(options) + [path])
        return status, (json.loads(out.decode("utf-8")) if out else None), err

    def assertErrorObject(self, listed, path, err):
        """The object -list -json prints for an input it cannot list, as its error on stderr says."""
        lines = err.splitlines()
        where = re.fullmatch(r"  in .*?(?:, track (\d+))?(?:, at byte (\d+))?", lines[1]) if len(lines) > 1 else None
        track, offset = (int(n) if n else None for n in (where.groups() if where else (None, None)))
        message = lines[0][len("Error: "):] if lines[0].startswith("Error: ") else lines[0]
        self.assertEqual(listed, {"file": path, "error": {"message": message, "track": track, "offset": offset}})

    def assertFacts(self, expected, actual, where="listing"):
        if isinstance(expected, dict):
            self.assertIsInstance(actual, dict, where)
            for key, value in expected.items():
                self.assertIn(key, actual, where)
                self.assertFacts(value, actual[key], "%s.%s" % (where, key))
        elif isinstance(expected, list):
            self.assertEqual(len(actual), len(expected), "%s: %r" % (where, actual))
            for i, (e, a) in enumerate(zip(expected, actual)):
                self.assertFacts(e, a, "%s[%d]" % (where, i))
        else:
            self.assertEqual(actual, expected, where)

    def test_small_files_list_their_exact_facts(self):
        for name, data, status, facts in CASES:
            with self.subTest(name):
                path = self.write("case.mid", data)
                got_status, got, err = self.listing(path)
                self.assertEqual((got_status, err), (status, ""))
                self.assertFacts(facts, got)
                self.assertEqual(got["file"], path)
                if status == 0:
                    self.judge_by_mido(load(path), got)
                raw = run(["-list", "-json", path])[1]
                raw.decode("utf-8")  # valid UTF-8 whatever the file's bytes
                text_status, text, _ = run(["-list", path])
                self.assertEqual(text_status, status)
                self.assertTrue(text.startswith(b"File     " + path.encode() + b"\n"))

    def test_the_corpus_agrees_with_mido(self):
        judged = 0
        for f in corpus_files():
            with open(f, "rb") as data:
                if int.from_bytes(data.read(12)[10:12], "big") >= 0x8000:
                    continue  # mido reads the track count as signed: no track at all
            try:
                src = load(f)
            except Exception:  # mido refuses it: the next test lists it all the same
                continue
            status, facts, err = self.listing(f)
            if status != 0:
                continue
            judged += 1
            with self.subTest(os.path.relpath(f)):
                self.judge_by_mido(src, facts)
        self.assertGreater(judged, 300)

    def judge_by_mido(self, src, facts):
        self.assertEqual(len(facts["tracks"]), len(src.tracks))
        division = src.ticks_per_beat
        first = src.tracks[0] if src.tracks else []
        if facts["smpte"] is None:
            self.assertEqual(facts["division"], division)
        ends = [sum(m.time for m in t) for t in src.tracks]
        self.assertEqual(facts["length"]["ticks"], max(ends, default=0))
        tempos = [(t, m.tempo) for t, m in absolute(first) if m.type == "set_tempo"]
        self.assertEqual([(t["tick"], t["us_per_quarter"]) for t in facts["tempos"]], tempos[:1998])
        signatures = {}
        for t, m in absolute(first):
            if m.type == "time_signature":
                signatures[t] = (t, m.numerator, m.denominator)
        self.assertEqual([(s["tick"], s["numerator"], s["denominator"]) for s in facts["time_signatures"]],
                         list(signatures.values()))
        markers = sorted(((t, i + 1, file_text(m.text.encode("latin-1")))
                          for i, track_ in enumerate(src.tracks) for t, m in absolute(track_) if m.type == "marker"),
                         key=lambda x: x[0])
        self.assertEqual([(m["tick"], m["track"], m["text"]) for m in facts["markers"]], markers)
        if facts["division"]:
            for m in facts["markers"] + facts["tempos"]:
                self.assertAlmostEqual(m["seconds"], mido_seconds(first, division, m["tick"]), delta=1e-3)
        for t, listed in zip(src.tracks, facts["tracks"]):
            names = [m.name for m in t if m.type == "track_name"]
            self.assertEqual(listed["name"], file_text(names[0].encode("latin-1")) if names else None)
            notes = [(tick, m.note) for tick, m in absolute(t) if m.type == "note_on" and m.velocity > 0]
            self.assertEqual(listed["notes"], len(notes))
            per_channel = {}
            for m in t:
                if m.type == "note_on" and m.velocity > 0:
                    per_channel[str(m.channel + 1)] = per_channel.get(str(m.channel + 1), 0) + 1
            self.assertEqual(listed["notes_per_channel"], per_channel)
            texts = [m.text for m in t if m.type == "text"]
            karaoke = any(text.startswith("@") for text in texts)
            words = sum(1 for m in t if m.type == "lyrics") + sum(1 for text in texts if karaoke and text[:1] != "@")
            self.assertEqual(listed["lyrics"], words)
            self.assertEqual(listed["channels"], sorted({m.channel + 1 for m in t if not m.is_meta and hasattr(m, "channel")}))
            if notes:
                self.assertEqual((listed["first"]["tick"], listed["last"]["tick"]), (notes[0][0], notes[-1][0]))
                self.assertEqual((listed["lowest_number"], listed["highest_number"]),
                                 (min(n for _, n in notes), max(n for _, n in notes)))
            programs = []
            for tick, m in absolute(t):
                if m.type == "program_change" and (m.channel + 1, m.program) not in [p[:2] for p in programs]:
                    programs.append((m.channel + 1, m.program, tick))
            self.assertEqual([(p["channel"], p["program"], p["tick"]) for p in listed["programs"]], programs)

    def test_every_corpus_file_lists_or_fails_as_its_cut_does(self):
        for f in corpus_files():
            with self.subTest(os.path.relpath(f)):
                status, facts, err = self.listing(f)
                self.assertNotIn("Sanitizer", err)
                self.assertNotIn("runtime error", err)
                text_status, text, text_err = run(["-list", f])
                self.assertEqual((text_status, text_err), (status, err))
                if "tracks" not in facts:  # not a MIDI file: the cut's own error, and its object
                    self.assertEqual(status, 1)
                    self.assertEqual(err, run([f, os.devnull])[2])
                    self.assertErrorObject(facts, f, err)
                    self.assertEqual(text, b"")
                    continue
                self.assertEqual(status, 1 if listing_tells_of_damage(facts) else 0)
                for line in text.decode("utf-8").splitlines():
                    self.assertLessEqual(len(line), 80, line)

    def test_the_dry_run_lists_what_the_cut_writes(self):
        names = ["test-all-gm-percussion.mid", "test-multichannel-chords-3.mid", "test-karaoke-kar.mid",
                 "header-type-01-multi-track.mid", "test-all-gs-sounds.mid"]
        files = [f for f in corpus_files() if os.path.basename(f) in names]
        self.assertEqual(len(files), len(names))
        cut = self.path("cut.mid")
        for f in files:
            for options in (["-chns", "10"], ["-trks", "2"], ["-from", "480", "-to", "4000"],
                            ["-fromsec", "1", "-tosec", "3"], ["-chns", "1,2", "-frombeat", "2"], ["-replace", "0,0,0"]):
                with self.subTest(os.path.basename(f), options=options):
                    status, dry, err = self.listing(f, *options)
                    cut_status, _, cut_err = run(options + [f, cut])
                    if cut_status != 0:  # a cut that fails fails its dry run the same way
                        self.assertEqual((status, err), (cut_status, cut_err))
                        self.assertErrorObject(dry, f, err)
                        continue
                    self.assertEqual((status, err), (0, cut_err))  # the cut's warnings, as it gives them
                    _, real, _ = self.listing(cut)
                    self.assertEqual((dry.pop("file"), dry.pop("dry_run")), (f, True))
                    self.assertEqual((real.pop("file"), real.pop("dry_run")), (cut, False))
                    self.assertEqual(dry, real)

    def test_a_failing_cut_fails_its_dry_run(self):
        data = smf(1, 480, track(eot()), track(note(0, 60), ev(1, 0xF4)))
        path = self.write("bad.mid", data)
        self.assertEqual(self.listing(path, "-from", "1"),
                         (1, {"file": path, "error": {"message": "unexpected byte: 0xf4", "track": 2, "offset": 39}},
                          "Error: unexpected byte: 0xf4\n  in %s, track 2, at byte 39\n" % path))
        self.assertEqual(self.listing(path, "-trks", "1,2")[0], 1)  # copied unparsed, then listed damaged

    def test_an_input_it_cannot_list_gets_the_cuts_error_and_its_object(self):
        missing = self.path("missing.mid")
        for data, message, offset in ((b"", "expecting MThd", 0), (b"RIFF", "expecting MThd", 0),
                                      (b"not a MIDI file", "expecting MThd", 0), (b"MThd\x00", "premature EOF", 5),
                                      (None, "cannot open input file %s: No such file or directory" % missing, None)):
            with self.subTest(data):
                path = missing if data is None else self.write("none.mid", data)
                status, listed, err = self.listing(path)
                self.assertEqual((status, listed),
                                 (1, {"file": path, "error": {"message": message, "track": None, "offset": offset}}))
                self.assertEqual(err, run([path, self.path("out.mid")])[2])  # and stderr's lines as a cut's

    def test_standard_input(self):
        with open(self.write("song.mid", CASES[4][1]), "rb") as f:
            status, out, err = run(["-list", "-json", "-"], stdin=f.read())
        self.assertEqual((status, err), (0, ""))
        listed = json.loads(out)
        self.assertEqual(listed["file"], "-")
        self.assertEqual(len(listed["markers"]), 2)


if __name__ == "__main__":
    unittest.main()
