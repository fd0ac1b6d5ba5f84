"""The split into pieces (-every). Each piece is byte for byte the file that a single run with
the same options and the piece's bounds as -from/-to in ticks writes, and its line on standard
output is that run's duration line: on built files and on every corpus file that parses, in
ticks, beats, bars (across meter changes) and seconds (across tempo changes), with channel and
track lists, the set-up carried to each piece's start (-chase, -restrike), each piece narrowed
to its sound (-trim) and with the cut's own bounds. The pieces together hold every note of the
cut once (judged by mido). Then the output name rule, a damaged input (no piece is written),
an output that cannot be opened, and a split into more pieces than the process may open files."""
import json
import os
import resource
import subprocess
import time
import unittest
from fractions import Fraction

from common import (BINARY, TempDirTest, absolute, duration_line, judged_files, load, midicsv_accepts, run,
                    seconds_to_tick, tempo_segments, tick_seconds)
from smfbuild import eot, ev, meta, smf, sysex, tempo, track

# Under the sanitizers every process start costs much more: the corpus is then split into pieces
# in every fourth file only (the plain build splits them all).
CORPUS_STEP = 4 if os.environ.get("TRACKSNIP_SANITIZED", "0") == "1" else 1
NAME_ERROR = "Error: the output name needs one %d (or %03d) for the piece number\n"


def song():
    """Six tracks over 16320 ticks: tempo changes and metas, meters of 4/4, 3/4 from tick 7680 and
    6/8 from tick 12680 (inside a bar), notes that cross bar lines and start on them, set-up events
    (programs, channel pressure, controllers, bends, sysex) along the way, a drum track, a short
    track, one of metas only, and an empty one."""
    conductor = track(meta(0, 0x03, b"song"), tempo(0, 500000), meta(0, 0x58, bytes([4, 2, 24, 8])),
                      tempo(1920, 400000), meta(1000, 0x01, b"verse"), tempo(2840, 750000),
                      meta(1920, 0x58, bytes([3, 2, 24, 8])), meta(5000, 0x58, bytes([6, 3, 24, 8])), eot(2400))
    melody = [ev(0, 0xC0, 5)]
    for i in range(34):
        melody += [ev(0, 0x90, 60 + i % 7, 90), ev(120, 0xB0, 7, i), ev(120, 0xE0, 0, 64 + i % 3)]
        if i % 5 == 0:
            melody += [ev(0, 0xC0, i), ev(0, 0xD0, i)]
        melody += [ev(240, 0x80, 60 + i % 7, 0)]  # each note lasts 480 ticks; the next starts there
    drums = []
    for i in range(17):
        drums += [ev(0, 0x99, 36, 100), ev(240, 0x89, 36, 0), ev(0, 0x99, 42, 80), ev(240, 0x99, 42, 0)]
    short = track(sysex(0, b"\x7e\x7f\x09\x01\xf7"), ev(100, 0x92, 50, 70), ev(3000, 0x82, 50, 0), eot())
    metas = track(meta(500, 0x06, b"marker"), eot(4000))
    return smf(1, 480, conductor, track(*melody, eot(0)), track(*drums, eot(0)), short, metas, track())


def many_tempos():
    events = [tempo(0 if i == 0 else 240, 700000 - 12000 * i) for i in range(40)]
    notes = []
    for i in range(80):
        notes += [ev(0, 0x90, 60 + i % 12, 80), ev(120, 0x80, 60 + i % 12, 0)]
    return smf(1, 480, track(*events, eot(0)), track(*notes, eot()))


def rubato(beats=400):
    """A piano piece played rubato: a tempo for every beat, each a whole number of microseconds per
    tick (a multiple of 480 per quarter note), so that whole seconds fall on ticks' own times, where
    single precision put some a tick early; a note on every half beat."""
    tempos = [tempo(0 if i == 0 else 480, 480 * (900 + i * 37 % 400)) for i in range(beats)]
    notes = [e for i in range(2 * beats) for e in (ev(0 if i == 0 else 120, 0x90, 48 + i % 36, 70),
                                                   ev(120, 0x80, 48 + i % 36, 0))]
    return smf(1, 480, track(*tempos, eot()), track(*notes, eot()))


def declared_tracks(path):
    with open(path, "rb") as f:
        return int.from_bytes(f.read(12)[10:12], "big")


def file_length(src):
    return max((sum(m.time for m in t) for t in src.tracks), default=0)


def bar_lines(first_track, division, until):
    """The ticks where bars start, up to until: a meter rules from its time signature, which
    starts a bar (ending the one before early when it falls inside it); 4/4 before the first."""
    meters, tick = [(0, 4, 4)], 0
    for m in first_track:
        tick += m.time
        if m.type == "time_signature":
            meters = [x for x in meters if x[0] < tick] + [(tick, m.numerator, m.denominator)]
    lines = []
    for i, (at, num, den) in enumerate(meters):
        stop = meters[i + 1][0] if i + 1 < len(meters) else until
        step = num * division * 4 / den
        j = 0
        while at + j * step < stop:
            lines.append(int(at + j * step))
            j += 1
    return lines


def piece_bounds(src, length, start=0, start_seconds="0", end=None):
    """The bounds (from, to) of every piece in ticks, to None where the last piece ends with the
    file: boundaries every length (ticks, quarter notes through the division, bars from the bar
    line at start, or seconds through the tempo map, counted from start_seconds, exactly) from
    start on, up to end or the file's length."""
    division = src.ticks_per_beat
    segs = tempo_segments(src.tracks[0], division) if src.tracks else [(0, 500000, Fraction(0))]
    lines = bar_lines(src.tracks[0], division, 1 << 20) if src.tracks else []
    for unit, boundary in (("ticks", lambda k: start + k * int(amount)),
                           ("bars", lambda k: lines[lines.index(start) + k * int(amount)]),
                           ("beats", lambda k: start + int(k * amount * division)),
                           ("s", lambda k: seconds_to_tick(segs, Fraction(start_seconds) + k * amount, division) if k else start)):
        if length.endswith(unit):
            amount = Fraction(length[:-1]) if unit == "s" else float(length[:-len(unit)])
            break
    stop = file_length(src) if end is None else end
    bounds, k = [], 1
    while boundary(k) < stop:
        bounds.append((boundary(k - 1), boundary(k)))
        k += 1
    return bounds + [(boundary(k - 1), end)]


class Pieces(TempDirTest):
    def split(self, args, pattern="p-%03d.mid"):
        """Runs a split into the test folder; returns (status, the lines it printed, stderr)."""
        status, out, err = run(args + [self.path(pattern)])
        return status, out.decode().splitlines(), err

    def check_pieces(self, source, length, options=(), bounds_options=(), bounds=None, hop=None, labels=None):
        """The split of source into pieces of length (starting every hop) against one single run
        per piece; each line ends with the piece's label, if any."""
        for name in os.listdir(self.dir):
            if name.startswith("p-"):
                os.remove(self.path(name))
        hopping = ["-hop", hop] if hop else []
        status, lines, err = self.split(list(options) + list(bounds_options) + hopping + ["-every", length, source])
        self.assertEqual(status, 0, err)
        bounds = bounds or piece_bounds(load(source), length)
        self.assertEqual(len(lines), len(bounds))
        for k, (start, end) in enumerate(bounds, 1):
            single = list(options) + ["-from", str(start)] + ([] if end is None else ["-to", str(end)])
            s_status, s_out, s_err = run(single + [source, self.path("single.mid")])
            self.assertEqual(s_status, 0, s_err)
            if start == 0 and end is None and not {"-chns", "-nochns"} & set(options):
                # A verbatim copy, whose duration line says 0: the line gives the piece's length,
                # which a filtered run of the whole file prints.
                s_out = run(single + ["-chns", "1-16", source, self.path("whole.mid")])[1]
            name = self.path("p-%03d.mid" % k)
            label = " " + labels[k - 1] if labels and labels[k - 1] else ""
            self.assertEqual(lines[k - 1], "%s %s%s" % (name, s_out.decode().strip(), label), "piece %d" % k)
            self.assertEqual(self.read("p-%03d.mid" % k), self.read("single.mid"), "piece %d %r" % (k, single))
        self.assertFalse(os.path.exists(self.path("p-%03d.mid" % (len(bounds) + 1))))
        self.assertEqual(self.leftovers(), [])
        return bounds

    def test_pieces_of_a_built_song_are_single_cuts(self):
        source = self.write("song.mid", song())
        src = load(source)
        segs = tempo_segments(src.tracks[0], 480)
        cases = [  # length, options, the cut's own bounds, and those bounds as piece_bounds takes them
            ("1920ticks", [], [], {}),
            ("1000ticks", ["-chns", "1,10"], [], {}),
            ("4beats", ["-trks", "2,4"], [], {}),  # track 1 kept for its tempo map
            ("2.5beats", ["-trks", "3,5,6"], [], {}),
            ("0.7s", [], [], {}),  # across three tempos
            ("1.5s", ["-chns", "1"], ["-fromsec", "0.5"],
             {"start": seconds_to_tick(segs, "0.5", 480), "start_seconds": "0.5"}),
            ("1920ticks", [], ["-from", "960", "-to", "20000"], {"start": 960, "end": 20000}),  # past the file
            ("1900ticks", ["-chns", "3"], ["-to", "5000"], {"end": 5000}),
            ("97ticks", [], ["-from", "1000", "-to", "3000"], {"start": 1000, "end": 3000}),
            ("3000ticks", [], ["-frombeat", "1", "-tobeat", "15"], {"start": 480, "end": 7200}),
            ("1bars", [], [], {}),  # across both meter changes, one inside a bar
            ("2bars", ["-chns", "1"], ["-frombar", "2", "-tobar", "9"], {"start": 1920, "end": 14120}),
            # Each piece carries to its start what a single run with its bounds carries.
            ("1000ticks", ["-chase", "-restrike"], [], {}),
            ("700ticks", ["-chase"], ["-from", "700"], {"start": 700}),
            ("2.5beats", ["-restrike", "-nofiller", "-nochns", "10"], [], {}),
            ("1bars", ["-chase", "-restrike", "-notrks", "4"], ["-to", "9000"], {"end": 9000}),
            # Each piece narrowed to its own sound, as a single run's -trim narrows it.
            ("1920ticks", ["-trim"], [], {}),
            ("1000ticks", ["-trim", "-chns", "3"], [], {}),  # pieces without a note keep their bounds
            ("700ticks", ["-trim", "-chase", "-trks", "2,4"], ["-from", "300", "-to", "9000"], {"start": 300, "end": 9000}),
        ]
        for length, options, bounds_options, where in cases:
            with self.subTest(length=length, options=options, bounds=bounds_options):
                self.check_pieces(source, length, options, bounds_options, piece_bounds(src, length, **where))

    def test_hopping_pieces_overlap_or_leave_gaps_and_are_single_cuts(self):
        source = self.write("song.mid", song())
        src = load(source)
        segs = tempo_segments(src.tracks[0], 480)
        cases = [  # hop, length, options, the cut's own bounds, and those bounds as piece_bounds takes them
            ("1000ticks", "1920ticks", [], [], {}),
            ("3000ticks", "1000ticks", ["-chns", "1,10"], [], {}),
            ("2beats", "5beats", ["-trks", "2,4"], [], {}),
            ("1bars", "2bars", ["-chase", "-restrike"], [], {}),  # across both meter changes
            ("0.6s", "1.5s", [], ["-fromsec", "0.5"], {"start_seconds": "0.5"}),  # across three tempos
            ("2.5s", "0.7s", [], [], {}),
            ("1bars", "700ticks", ["-trim"], [], {}),
            ("700ticks", "1s", [], ["-from", "900", "-to", "9000"], {"start": 900, "end": 9000}),
            ("100ticks", "3000ticks", [], ["-from", "1000", "-to", "1450"], {"start": 1000, "end": 1450}),
            ("20000ticks", "500ticks", [], [], {}),  # one piece
        ]
        for hop, length, options, bounds_options, where in cases:
            with self.subTest(hop=hop, length=length, options=options, bounds=bounds_options):
                if "start_seconds" in where:
                    where["start"] = seconds_to_tick(segs, where["start_seconds"], 480)
                starts = [a for a, _ in piece_bounds(src, hop, **where)]
                seconds = [Fraction(where.get("start_seconds", "0")) + k * Fraction(hop[:-1]) if hop[-2].isdigit()
                           else tick_seconds(segs, a, 480) for k, a in enumerate(starts)]
                bounds = [piece_bounds(src, length, a, t, where.get("end"))[0] for a, t in zip(starts, seconds)]
                self.assertEqual(len(bounds) > 1, hop != "20000ticks")
                self.check_pieces(source, length, options, bounds_options, bounds, hop)
                for k, (a, b) in enumerate(bounds, 1):  # mido finds in each whole piece the notes struck in its bounds
                    piece = load(self.path("p-%03d.mid" % k))
                    self.assertEqual(len(piece.tracks), len(src.tracks) if "-trks" not in options else 3)
                    for i, (t, p) in enumerate(zip(src.tracks, piece.tracks)):
                        want = [(tick - a, m.channel, m.note) for tick, m in absolute(t) if m.type == "note_on"
                                and m.velocity > 0 and a <= tick and (b is None or tick < b)]
                        got = [(tick, m.channel, m.note) for tick, m in absolute(p) if m.type == "note_on" and m.velocity > 0]
                        if not options:
                            self.assertEqual(got, want, "piece %d track %d" % (k, i + 1))

    def test_hop_needs_every_and_a_length(self):
        source = self.write("song.mid", song())
        for args, message in [(["-hop", "2bars"], "Error: -hop goes with -every\n"),
                              (["-hop", "2parsecs", "-every", "1bars"],
                               "Error: -hop needs a length such as 10s, 8bars, 16beats or 1920ticks, not 2parsecs\n"),
                              (["-hop", "0.001beats", "-every", "1bars"],
                               "Error: -hop starts pieces less than one tick apart, at tick 0\n"),
                              (["-hop", "1ticks", "-every", "1bars"],
                               "Error: -hop 1ticks makes 16320 pieces; at most 10000 (raise it with -maxpieces N)\n")]:
            with self.subTest(args=args):
                status, lines, err = self.split(args + [source])
                self.assertEqual((status, lines, err), (1, [], message))
        self.assertEqual(self.leftovers(), [])

    def test_pieces_at_markers_are_single_cuts(self):
        # Markers of two tracks, repeated, differing in case only, two at one tick (the first, in
        # track order, starts the piece) and one with a byte a terminal must not get.
        conductor = track(tempo(0, 500000), meta(960, 0x06, b"Intro"), meta(960, 0x06, b"Verse"),
                          meta(960, 0x06, b"Chorus"), tempo(0, 400000), meta(960, 0x06, b"verse"),
                          meta(1920, 0x06, b"Chorus"), eot(960))
        notes = track(ev(100, 0x90, 60, 90), ev(400, 0x80, 60, 0),
                      *[e for i in range(12) for e in (ev(60, 0x90, 62 + i, 80), ev(600, 0x80, 62 + i, 0))], eot())
        others = track(meta(2880, 0x06, b"Br\xc3\xbccke"), meta(480, 0x06, b"Coda\x07"), eot())
        source = self.write("markers.mid", smf(1, 480, conductor, notes, others))
        src = load(source)
        cases = [  # options, bounds options, the pieces' bounds and labels (None: a piece before the first marker)
            ([], [], [(0, 960, None), (960, 1920, "Intro"), (1920, 2880, "Verse"), (2880, 3360, "Chorus"),
                      (3360, 3840, "Coda\\x07"), (3840, 5760, "verse"), (5760, None, "Chorus")]),
            (["-chns", "2"], [], [(960, 1920, "Intro"), (1920, 2880, "Verse"), (2880, 3360, "Chorus"),
                                  (3360, 3840, "Coda\\x07"), (3840, 5760, "verse"), (5760, None, "Chorus")]),
            (["-chase"], ["-from", "1000", "-to", "5000"], [(1000, 1920, None), (1920, 2880, "Verse"),
                                                            (2880, 3360, "Chorus"), (3360, 3840, "Coda\\x07"),
                                                            (3840, 5000, "verse")]),
            (["-trim"], ["-frommarker", "Verse"], [(1920, 2880, "Verse"), (2880, 3360, "Chorus"),
                                                   (3360, 3840, "Coda\\x07"), (3840, 5760, "verse"),
                                                   (5760, None, "Chorus")]),
        ]
        for options, bounds_options, pieces in cases:
            with self.subTest(options=options, bounds=bounds_options):
                bounds = [(a, b) for a, b, _ in pieces]
                self.check_pieces(source, "marker", options, bounds_options, bounds, labels=[t for _, _, t in pieces])
                if options:
                    continue
                for k, (a, b) in enumerate(bounds, 1):  # mido finds in each piece the notes struck in its bounds
                    got = [(t, m.note) for t, m in absolute(load(self.path("p-%03d.mid" % k)).tracks[1])
                           if m.type == "note_on" and m.velocity]
                    want = [(t - a, m.note) for t, m in absolute(src.tracks[1])
                            if m.type == "note_on" and m.velocity and a <= t and (b is None or t < b)]
                    self.assertEqual(got, want, "piece %d" % k)
        silent = self.write("silent.mid", smf(1, 480, track(ev(0, 0x90, 60, 90), ev(480, 0x80, 60, 0), eot())))
        for args, message in [([silent], "Error: -every marker splits at markers, and the file has none\n"),
                              (["-from", "9000", source], "Error: -every marker splits at markers, and the cut holds none\n"),
                              (["-hop", "1s", source], "Error: -hop goes with -every of a length, not with -every marker\n")]:
            with self.subTest(args=args):
                self.assertEqual(self.split(["-every", "marker"] + args), (1, [], message))
        self.assertEqual(self.leftovers(), [])

    def test_list_gives_the_pieces_and_writes_nothing(self):
        # 4/4 at 120, then 3/4 at 150 from tick 1920; markers of two tracks; notes from tick 100.
        conductor = track(tempo(0, 500000), meta(0, 0x58, bytes([4, 2, 24, 8])), meta(960, 0x06, b"Intro"),
                          meta(960, 0x06, b"Verse"), tempo(0, 400000), meta(0, 0x58, bytes([3, 2, 24, 8])), eot(2880))
        notes = track(ev(100, 0x90, 60, 90), ev(2000, 0x80, 60, 0), eot(2700))
        others = track(meta(3360, 0x06, b"Coda \x07"), eot())
        source = self.write("small.mid", smf(1, 480, conductor, notes, others))
        cases = [  # bars of 1920 ticks, then of 1440; 0.5 seconds a beat, then 0.4; the file ends at tick 4800
            (["-every", "1bars"], "1  1:1        2:1         0:00.000  0:02.000\n"
                                  "2  2:1        3:1         0:02.000  0:03.200\n"
                                  "3  3:1        4:1         0:03.200  0:04.400\n"),
            (["-every", "marker"], "1  1:1        1:3         0:00.000  0:01.000\n"
                                   "2  1:3        2:1         0:01.000  0:02.000  Intro\n"
                                   "3  2:1        3:1         0:02.000  0:03.200  Verse\n"
                                   "4  3:1        4:1         0:03.200  0:04.400  Coda ?\n"),
            (["-from", "480", "-to", "3000", "-hop", "1.5s", "-every", "4beats"],
             "1  1:2        2:2         0:00.500  0:02.400\n"
             "2  2:1        2:3.25      0:02.000  0:02.900\n"),
            (["-hop", "1bars", "-every", "480ticks", "-trim", "-chns", "1"],  # the pieces without a note-on keep their bounds
             "1  1:1.208    1:2         0:00.104  0:00.500\n"
             "2  2:1        2:2         0:02.000  0:02.400\n"
             "3  3:1        3:2         0:03.200  0:03.600\n"),
        ]
        for args, listed in cases:
            with self.subTest(args=args):
                status, out, err = run(["-list"] + args + [source])
                self.assertEqual((status, out.decode(), err), (0, listed, ""))
        for args, message in [(["-json", "-every", "1s"], "Error: -list -every lists the pieces as text: give -json without -every\n"),
                              (["-hop", "1s"], "Error: -hop goes with -every\n")]:
            with self.subTest(args=args):
                status, out, err = run(["-list"] + args + [source])
                self.assertEqual((status, out, err), (1, b"", message))
        self.assertEqual(sorted(os.listdir(self.dir)), ["small.mid"])

    def test_seconds_under_rubato_are_the_exact_ticks(self):
        source = self.write("rubato.mid", rubato())
        src = load(source)
        segs = tempo_segments(src.tracks[0], 480)
        for length, bounds_options, where in [("10s", [], {}), ("10s", ["-fromsec", "12.34"], {"start_seconds": "12.34"}),
                                              ("7.25s", ["-tosec", "200"], {"end": seconds_to_tick(segs, "200", 480)})]:
            with self.subTest(length=length, bounds=bounds_options):
                if "start_seconds" in where:
                    where["start"] = seconds_to_tick(segs, where["start_seconds"], 480)
                bounds = self.check_pieces(source, length, [], bounds_options, piece_bounds(src, length, **where))
                self.assertGreater(len(bounds), 15)
                # Each piece's line is its exact length, which a boundary a tick away would change.
                ends = [b if b is not None else file_length(src) for _, b in bounds]
                exact = [duration_line(tick_seconds(segs, b, 480) - tick_seconds(segs, a, 480))
                         for a, b in zip([bounds[0][0]] + ends, ends)]
                lines = self.split(bounds_options + ["-every", length, source])[1]
                self.assertEqual([line.split()[1] for line in lines], exact)

    def test_the_pieces_hold_every_note_of_the_cut_once(self):
        source = self.write("song.mid", song())
        src = load(source)
        for length, options, start, end in [("1920ticks", [], 0, None), ("1.1s", [], 0, None),
                                            ("700ticks", ["-from", "500", "-to", "6000"], 500, 6000)]:
            with self.subTest(length=length, options=options):
                status, lines, err = self.split(options + ["-every", length, source])
                self.assertEqual(status, 0, err)
                bounds = piece_bounds(src, length, start=start, end=end)
                for i, t in enumerate(src.tracks):
                    want = sorted((tick, m.channel, m.note) for tick, m in absolute(t)
                                  if m.type == "note_on" and m.velocity > 0 and tick >= start
                                  and (end is None or tick < end))
                    got = sorted((tick + b[0], m.channel, m.note) for k, b in enumerate(bounds, 1)
                                 for tick, m in absolute(load(self.path("p-%03d.mid" % k)).tracks[i])
                                 if m.type == "note_on" and m.velocity > 0)
                    self.assertEqual(got, want, "track %d" % (i + 1))

    def test_pieces_of_every_corpus_file_are_single_cuts(self):
        files = [f for f in judged_files() if len(load(f).tracks) == declared_tracks(f)]  # mido sees them all
        self.assertGreater(len(files), 250)
        for f in files[::CORPUS_STEP]:
            src = load(f)
            ticks = "%dticks" % (file_length(src) // 3 + 1)
            sets = [(ticks, []), (ticks, ["-chns", "1,10"]), (ticks, ["-trks", "1,2" if len(src.tracks) > 1 else "1"]),
                    (ticks, ["-chase", "-restrike"]), (ticks, ["-trim"])]
            signatures = [m for m in src.tracks[0] if m.type == "time_signature"] if src.tracks else []
            if 0 < src.ticks_per_beat < 0x8000 and all(0 < m.numerator and m.denominator <= 256 for m in signatures):
                bars = len(bar_lines(src.tracks[0], src.ticks_per_beat, file_length(src)))
                sets.append(("%dbars" % max(bars // 3, 1), ["-chase"]))
            if not src.ticks_per_beat & 0x8000 and src.ticks_per_beat and src.tracks:
                tick, tempo_at, seconds = tempo_segments(src.tracks[0], src.ticks_per_beat)[-1]
                total = seconds + (file_length(src) - tick) * tempo_at / (1e6 * src.ticks_per_beat)
                if total > 0.1:
                    sets.append(("%.3fs" % (total / 2.5), []))
            for length, options in sets:
                with self.subTest(os.path.relpath(f), length=length, options=options):
                    self.check_pieces(f, length, options)

    def test_a_file_of_several_mebibytes(self):
        # Its length and markers are surveyed with its tracks on threads, its tracks are split on
        # threads at once, and its pieces are over a MiB each: each must still be the single run.
        # Its listing reads the tracks on threads too: mido's reading must agree with it.
        def notes(channel, n):  # each with a text of 1000 bytes, so that few events make a long track
            return [e for i in range(n) for e in (ev(10, 0x90 | channel, 40 + i % 40, 90), meta(0, 0x01, b"x" * 1000),
                                                  ev(10, 0x80 | channel, 40 + i % 40, 0))]
        tracks = [track(*notes(c, 1200), meta(0, 0x06, b"late") if c == 3 else meta(0, 0x01, b""), eot())
                  for c in range(4)]
        source = self.write("long.mid", smf(1, 480, *tracks))
        self.assertGreater(os.path.getsize(source), 4 << 20)
        self.check_pieces(source, "8001ticks")
        self.check_pieces(source, "5000ticks", ["-chns", "2,4"])
        self.check_pieces(source, "5000ticks", bounds_options=["-tomarker", "late"],
                          bounds=[(0, 5000), (5000, 10000), (10000, 15000), (15000, 20000), (20000, 24000)])
        for name in ("p-001.mid", "p-005.mid"):
            self.assertTrue(midicsv_accepts(self.path(name))[0], name)
        status, out, err = run(["-list", "-json", source])
        self.assertEqual(status, 0, err)
        listed, src = json.loads(out.decode()), load(source)
        self.assertEqual([t["notes"] for t in listed["tracks"]],
                         [sum(m.type == "note_on" and m.velocity > 0 for m in t) for t in src.tracks])
        self.assertEqual([(m["tick"], m["track"], m["text"]) for m in listed["markers"]],
                         [(tick, i + 1, m.text) for i, t in enumerate(src.tracks) for tick, m in absolute(t)
                          if m.type == "marker"])

    def test_a_track_the_input_lacks(self):
        notes = track(ev(0, 0x90, 60, 90), ev(3000, 0x80, 60, 0), eot())
        source = self.write("short.mid", smf(1, 480, notes, notes, ntrks=3))
        for options in ([], ["-trks", "2,3"]):
            with self.subTest(options=options):
                self.check_pieces(source, "1000ticks", options, bounds=[(0, 1000), (1000, 2000), (2000, None)])
                status, _, err = self.split(options + ["-every", "1000ticks", source])
                # once, not per piece; pieces 2 and 3 only hold the note struck in piece 1
                self.assertEqual(err, "Error: track 3 is missing from the input\n"
                                      "warning: piece 2 holds no note\nwarning: piece 3 holds no note\n")

    def test_one_piece_is_the_single_run(self):
        source = self.write("song.mid", song())
        for length, options, verbatim in [("100000ticks", [], True), ("1:00", ["-chns", "2"], False),
                                          ("40beats", ["-from", "1000"], False)]:
            with self.subTest(length=length, options=options):
                status, lines, err = self.split(options + ["-every", length, source])
                self.assertEqual((status, len(lines)), (0, 1), err)
                start = ["-from", "0"] if "-from" not in options else []
                s_status, s_out, _ = run(start + options + [source, self.path("single.mid")])
                self.assertEqual(self.read("p-001.mid"), self.read("single.mid"))
                self.assertEqual(self.read("p-001.mid")[14:] == song()[14:], verbatim)  # -from 0 alone copies
                # The line gives the piece's length, also where the single run is a verbatim copy,
                # whose duration line says 0: the length a filtered run of the whole file prints.
                _, length, _ = run(start + options + ["-chns", "1-16", source, self.path("whole.mid")])
                self.assertEqual(lines[0], "%s %s" % (self.path("p-001.mid"), length.decode().strip()))

    def test_many_pieces_with_few_files_open(self):
        source = self.write("song.mid", song())
        limit = lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (12, 12))  # noqa: E731
        p = subprocess.run([BINARY, "-every", "10ticks", source, self.path("p-%d.mid")], capture_output=True,
                           preexec_fn=limit)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(len(p.stdout.splitlines()), 1632)
        self.assertEqual(len(os.listdir(self.dir)), 1633)
        status, out, _ = run(["-from", "4000", "-to", "4010", source, self.path("single.mid")])
        self.assertEqual(self.read("p-401.mid"), self.read("single.mid"))

    def test_standard_input_is_split_as_the_file(self):
        source = self.write("song.mid", song())
        status, out, _ = run(["-every", "2000ticks", "-", self.path("in-%d.mid")], stdin=song())
        self.assertEqual(status, 0)
        self.split(["-every", "2000ticks", source])
        for k in range(1, 6):
            self.assertEqual(self.read("in-%d.mid" % k), self.read("p-%03d.mid" % k))


class Mistakes(TempDirTest):
    def test_output_names_and_lengths(self):
        source = self.write("song.mid", song())
        cases = [  # the output name, the length, the error
            ("p.mid", "10s", NAME_ERROR), ("p-%d-%d.mid", "10s", NAME_ERROR), ("p-%s.mid", "10s", NAME_ERROR),
            ("p-%%d.mid", "10s", NAME_ERROR), ("p-%3d.mid", "10s", NAME_ERROR), ("p-%010d.mid", "10s", NAME_ERROR),
            ("-", "10s", "Error: -every writes one file per piece, so its output cannot be - (standard output)\n"),
            ("p-%d.mid", "10", "Error: -every needs a length such as 10s, 8bars, 16beats or 1920ticks, not 10\n"),
            ("p-%d.mid", "0.0001s", "Error: -every makes a piece shorter than one tick, at tick 0\n"),
        ]
        for pattern, length, error in cases:
            with self.subTest(pattern=pattern, length=length):
                out = pattern if pattern == "-" else self.path(pattern)
                self.assertEqual(run(["-every", length, source, out]), (1, b"", error))
                self.assertEqual(sorted(os.listdir(self.dir)), ["song.mid"])
        # The name is checked before the input is opened.
        self.assertEqual(run(["-every", "10s", self.path("none.mid"), self.path("p.mid")]), (1, b"", NAME_ERROR))
        self.assertEqual(run(["-every", "10s", "-replace", "1,0,0", source, self.path("p%d.mid")]),
                         (1, b"", "Error: -every splits a cut and -replace patches a byte: give one of them\n"))

    def test_a_damaged_track_leaves_no_piece(self):
        good = [ev(0, 0x90, 60, 90), ev(960, 0x80, 60, 0)] * 6
        damaged = smf(1, 480, track(tempo(0, 500000), eot()), track(*good, eot()),
                      track(*good[:4], ev(10, 0xF4), *good[4:], eot()), track(*good, eot()))
        source = self.write("damaged.mid", damaged)
        self.write("p-002.mid", b"precious")
        offset = damaged.index(b"\x0a\xf4") + 1
        for bounds in ([], ["-to", "4000"]):  # found by the length prescan, or by the split itself
            with self.subTest(bounds=bounds):
                status, out, err = run(bounds + ["-every", "1000ticks", source, self.path("p-%03d.mid")])
                self.assertEqual((status, out), (1, b""))
                self.assertEqual(err, "Error: unexpected byte: 0xf4\n  in %s, track 3, at byte %d\n" % (source, offset))
                self.assertEqual(sorted(os.listdir(self.dir)), ["damaged.mid", "p-002.mid"])
                self.assertEqual(self.read("p-002.mid"), b"precious")

    def test_an_output_that_cannot_be_opened(self):
        source = self.write("song.mid", song())
        os.mkdir(self.path("p-3.mid"))
        for pattern, bad, why in [("no/such/dir/p-%d.mid", "no/such/dir/p-1.mid", "No such file or directory"),
                                  ("p-%d.mid", "p-3.mid", "Is a directory")]:
            with self.subTest(pattern=pattern):
                status, out, err = run(["-every", "1920ticks", source, self.path(pattern)])
                self.assertEqual((status, out, err), (2, b"", "cannot open out file %s: %s\n" % (self.path(bad), why)))
                self.assertEqual(sorted(os.listdir(self.dir)), ["p-3.mid", "song.mid"])


if __name__ == "__main__":
    unittest.main()


def long_silence():
    """A 43-byte file that lasts 540,000,000 ticks (two text events at the largest delta, then the
    end of its track): about 5.4e8 pieces of a tick, 562,500 of a second at 120 BPM."""
    return smf(1, 480, track(meta(0x0FFFFFFF, 0x01), meta(0x0FFFFFFF, 0x01), eot(540000000 - 2 * 0x0FFFFFFF)))


class Cap(TempDirTest):
    """A split into more pieces than -maxpieces allows (10000 without it) is refused before
    anything is written, the count found without making the pieces."""

    def test_too_many_pieces_write_nothing(self):
        source = self.write("long.mid", long_silence())
        self.assertEqual(len(long_silence()), 43)
        cap = "; at most %d (raise it with -maxpieces N)\n"
        cases = [  # the options, the error
            (["-every", "1ticks"], "Error: -every 1ticks makes 540000000 pieces" + cap % 10000),
            (["-every", "1beats"], "Error: -every 1beats makes 1125000 pieces" + cap % 10000),
            (["-every", "1bars"], "Error: -every 1bars makes 281250 pieces" + cap % 10000),
            (["-every", "1s"], "Error: -every 1s makes 562500 pieces" + cap % 10000),
            (["-every", "0:01"], "Error: -every 0:01 makes 562500 pieces" + cap % 10000),  # as written
            (["-every", "1bars", "-to", "19200000", "-maxpieces", "9999"],
             "Error: -every 1bars makes 10000 pieces" + cap % 9999),
            (["-every", "8bars", "-hop", "1beats"], "Error: -hop 1beats makes 1125000 pieces" + cap % 10000),
            (["-every", "1bars", "-maxpieces", "281249"], "Error: -every 1bars makes 281250 pieces" + cap % 281249),
            (["-every", "1ticks", "-maxpieces", "0"],
             "Error: -maxpieces needs a whole number of pieces (1 or more), not 0\n"),
        ]
        for options, error in cases:
            for listing in ([], ["-list"]):
                with self.subTest(options=options, listing=listing):
                    args = listing + options + [source] + ([] if listing else [self.path("p-%d.mid")])
                    started = time.monotonic()
                    self.assertEqual(run(args), (1, b"", error))
                    self.assertLess(time.monotonic() - started, 5)
                    self.assertEqual(sorted(os.listdir(self.dir)), ["long.mid"])

    def test_maxpieces_raises_the_cap(self):
        source = self.write("long.mid", long_silence())
        status, out, err = run(["-every", "54000000ticks", "-maxpieces", "10", source, self.path("p-%02d.mid")])
        self.assertEqual((status, len(out.splitlines())), (0, 10), err)
        self.assertEqual(run(["-every", "54000000ticks", "-maxpieces", "9", source, self.path("q-%d.mid")]),
                         (1, b"", "Error: -every 54000000ticks makes 10 pieces; at most 9 (raise it with -maxpieces N)\n"))
        for k in (1, 10):
            status, _, _ = run(["-from", str((k - 1) * 54000000)] + (["-to", str(k * 54000000)] if k < 10 else [])
                               + [source, self.path("single.mid")])
            self.assertEqual(self.read("p-%02d.mid" % k), self.read("single.mid"))
        self.assertEqual(len([n for n in os.listdir(self.dir) if n.startswith("p-")]), 10)
        # As many pieces as the cap allows are listed.
        status, out, err = run(["-list", "-every", "1bars", "-to", "19200000", source])
        self.assertEqual((status, len(out.splitlines()), err), (0, 10000, ""))
