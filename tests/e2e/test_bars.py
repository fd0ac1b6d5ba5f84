"""Cuts in bars, bar:beat, minutes and seconds, and at markers: each must write exactly what
the cut in ticks writes, with the ticks computed here from the time signatures as mido reads
them; and the mistakes are errors."""
import os
import unittest

from common import TempDirTest, judged_files, load, run
from smfbuild import eot, ev, meta, smf, track


def time_signature(delta, numerator, denominator_power):
    return meta(delta, 0x58, bytes([numerator, denominator_power, 24, 8]))


def bar_starts(path, count):
    """The first ticks of bars 1 to count, from the first track's time signatures: a bar lasts
    numerator x 4/denominator quarter notes, and a signature inside a bar starts a new bar."""
    midi = load(path)
    signatures, now = [], 0
    for m in midi.tracks[0]:
        now += m.time
        if m.type == "time_signature":
            signatures.append((now, m.numerator, m.denominator))
    starts, tick, meter, i = [0], 0, (4, 4), 0
    while i < len(signatures) and signatures[i][0] == 0:
        meter = signatures[i][1:]
        i += 1
    while len(starts) <= count:
        length = meter[0] * 4 * midi.ticks_per_beat / meter[1]
        nxt = tick + length
        if i < len(signatures) and signatures[i][0] < nxt:
            nxt = signatures[i][0]
        while i < len(signatures) and signatures[i][0] <= nxt:
            meter = signatures[i][1:]
            i += 1
        starts.append(nxt)
        tick = nxt
    return starts, meter


def beat_tick(path, bar, beat):
    """The tick of a beat (from 1, in the denominator) of a bar, for files with one meter."""
    midi = load(path)
    starts, _ = bar_starts(path, bar)
    meter = next(((m.numerator, m.denominator) for m in midi.tracks[0] if m.type == "time_signature"), (4, 4))
    return int(starts[bar - 1] + (beat - 1) * 4 * midi.ticks_per_beat / meter[1])


def song(first_track_events, bars=12, division=480):
    """A first track of time signatures and markers, and a note on every quarter note."""
    notes = [ev(0 if i == 0 else 1, 0x90, 60 + i % 12, 64) + ev(division - 1, 0x80, 60 + i % 12, 0)
             for i in range(bars * 4)]
    notes = [b"".join(notes[i:i + 1]) for i in range(len(notes))]
    return smf(1, division, track(*first_track_events, eot()), track(*notes, eot()))


METERS = {
    "4/4": [time_signature(0, 4, 2)],
    "3/4": [time_signature(0, 3, 2)],
    "6/8": [time_signature(0, 6, 3)],
    "7/8": [time_signature(0, 7, 3)],
    "4/4 then 3/4": [time_signature(0, 4, 2), time_signature(1920 * 2, 3, 2)],
    "a signature in mid-bar": [time_signature(0, 4, 2), time_signature(1920 + 960, 3, 2)],
    "none": [],
}


class Bars(TempDirTest):
    def same_bytes(self, path, a, b):
        sa, _, ea = run(a + [path, self.path("a.mid")])
        sb, _, eb = run(b + [path, self.path("b.mid")])
        self.assertEqual((sa, ea), (0, ""))
        self.assertEqual((sb, eb), (0, ""))
        self.assertEqual(self.read("a.mid"), self.read("b.mid"), " ".join(a))

    def test_bar_bounds_are_the_ticks_of_the_bars(self):
        for name, events in METERS.items():
            with self.subTest(name):
                path = self.write("song.mid", song(events))
                starts, _ = bar_starts(path, 8)
                for first, last in ((1, 1), (2, 4), (3, 7)):
                    self.same_bytes(path, ["-frombar", str(first), "-tobar", str(last)],
                                    ["-from", str(int(starts[first - 1])), "-to", str(int(starts[last]))])

    def test_bar_and_beat(self):
        for name in ("4/4", "3/4", "6/8", "7/8"):
            with self.subTest(name):
                path = self.write("song.mid", song(METERS[name]))
                self.same_bytes(path, ["-frombar", "2:2", "-tobar", "4:2.5"],
                                ["-from", str(beat_tick(path, 2, 2)), "-to", str(beat_tick(path, 4, 2.5))])

    def test_a_bar_range_ends_before_the_next_downbeat(self):
        path = self.write("song.mid", song(METERS["4/4"]))
        status, out, _ = run(["-frombar", "2", "-tobar", "3", path, self.path("cut.mid")])
        self.assertEqual((status, out), (0, b"4.000000\n"))  # two bars of 4/4 at 120 BPM
        cut = load(self.path("cut.mid"))
        ends, now = [], 0
        for m in cut.tracks[1]:
            now += m.time
            if m.type == "note_on" and m.velocity > 0:
                ends.append(now)
        self.assertEqual(max(ends), 1920 * 2 - 480)  # the last beat of bar 3, not bar 4's downbeat

    def test_minutes_and_seconds(self):
        path = self.write("long.mid", song(METERS["4/4"], bars=60))
        for clock, plain in (("1:30", "90"), ("1:30.25", "90.25"), ("0:01:30", "90"), ("0:45", "45")):
            with self.subTest(clock):
                self.same_bytes(path, ["-fromsec", clock], ["-fromsec", plain])
                self.same_bytes(path, ["-tosec", clock], ["-tosec", plain])

    def test_markers(self):
        first = [meta(0, 0x06, b"Intro"), meta(1920, 0x06, b"Chorus"), meta(1920, 0x06, "Br\u00fccke".encode())]
        notes = track(meta(960, 0x06, b"Chorus"), ev(0, 0x90, 60, 64), ev(480, 0x80, 60, 0), eot())
        data = smf(1, 480, track(*first, eot()), notes, track(meta(3840, 0x06, b"Outro"), eot()))
        path = self.write("marked.mid", data)
        self.same_bytes(path, ["-frommarker", "Chorus"], ["-from", "960"])  # the earliest, in any track
        self.same_bytes(path, ["-frommarker", "Intro", "-tomarker", "Br\u00fccke"], ["-from", "0", "-to", "3840"])
        tie = smf(1, 480, track(meta(100, 0x06, b"A"), eot()), track(meta(100, 0x06, b"A"), eot()))
        self.same_bytes(self.write("tie.mid", tie), ["-frommarker", "A"], ["-from", "100"])
        status, _, err = run(["-frommarker", "Verse", path, self.path("out.mid")])
        self.assertEqual((status, err), (1, 'Error: no marker "Verse" in the file (markers: "Intro", "Chorus" '
                                            '(2 times), "Br\u00fccke", "Outro")\n'))
        status, _, err = run(["-tomarker", "x", self.write("plain.mid", song([])), self.path("out.mid")])
        self.assertEqual((status, err), (1, 'Error: no marker "x" in the file (it has none)\n'))
        many = smf(1, 480, track(*[meta(10, 0x06, b"M%d" % k) for k in range(20000)], eot()))
        status, _, err = run(["-tomarker", "x", self.write("many.mid", many), self.path("out.mid")])
        listed = ", ".join('"M%d"' % k for k in range(20))
        self.assertEqual((status, err), (1, 'Error: no marker "x" in the file (markers: %s and 19980 more)\n' % listed))

    def test_markers_as_musicians_name_them(self):
        """Exact text first, then without regard to case; NAME#N for the N-th of those named NAME,
        in time order; a text that itself ends in #N is found as it stands first."""
        names = [(0, b"Start"), (480, b"start"), (480, b"Start"), (480, b"Take#2"), (480, b"Take"),
                 (480, b"Take"), (480, b"START")]
        notes = [e for k in range(16) for e in (ev(0 if k == 0 else 1, 0x90, 60, 64), ev(239, 0x80, 60, 0))]
        data = smf(1, 480, track(*[meta(d, 0x06, t) for d, t in names], eot()), track(*notes, eot()))
        path = self.write("named.mid", data)
        for name, tick in [("Start", 0), ("start", 480), ("START", 2880), ("sTaRt", 0), ("Start#2", 960),
                           ("start#1", 480), ("sTaRt#3", 960), ("Take#2", 1440), ("Take#1", 1920),
                           ("take", 1920), ("Take#3", None), ("Start#3", None), ("Start#0", None)]:
            if tick is None:
                status, _, err = run(["-frommarker", name, path, self.path("out.mid")])
                self.assertEqual(status, 1, name)
                self.assertEqual(err, 'Error: no marker "%s" in the file (markers: "Start" (2 times), "start", '
                                      '"Take#2", "Take" (2 times), "START")\n' % name)
            else:
                self.same_bytes(path, ["-frommarker", name], ["-from", str(tick)])

    def test_marker_names_in_messages_are_shown_safely(self):
        data = smf(1, 480, track(meta(0, 0x06, b"\x1b[31mred\x07\x00"), meta(0, 0x06, b"x" * 100), eot()))
        path = self.write("raw.mid", data)
        status, _, err = run(["-frommarker", "\x1b]0;title\x07", path, self.path("out.mid")])
        self.assertEqual(status, 1)
        self.assertEqual(err, 'Error: no marker "\\x1b]0;title\\x07" in the file (markers: "\\x1b[31mred\\x07\\x00", '
                              '"%s\u2026")\n' % ("x" * 60))

    def test_mistakes(self):
        path = self.write("song.mid", song(METERS["4/4"], bars=4))
        smpte = self.write("smpte.mid", smf(0, 0xE728, track(ev(0, 0x90, 60, 64), ev(100, 0x80, 60, 0), eot())))
        cases = [
            (["-frombar", "6"], path, "Error: the file has only 4 bars\n"),
            (["-tobar", "5"], path, "Error: the file has only 4 bars\n"),
            (["-frombar", "1"], smpte, "Error: bar positions need a division in ticks per quarter note\n"),
            (["-frombar", "2", "-from", "10"], path, "Error: give one start bound, not both -frombar and -from\n"),
            (["-tosec", "3", "-tomarker", "x"], path, "Error: give one end bound, not both -tosec and -tomarker\n"),
            (["-frombar", "0"], path, "Error: -frombar needs a bar number from 1 or bar:beat such as 9:2.5, not 0\n"),
            (["-tobar", "2:x"], path, "Error: -tobar needs a bar number from 1 or bar:beat such as 9:2.5, not 2:x\n"),
            (["-fromsec", "1:75"], path, "Error: -fromsec needs a number of 0 or more, not 1:75\n"),
        ]
        for options, src, err in cases:
            with self.subTest(options):
                out = self.write("out.mid", b"kept")
                self.assertEqual(run(options + [src, out])[0::2], (1, err))
                self.assertEqual(self.read("out.mid"), b"kept")

    def test_corpus_files_cut_in_bars_as_in_ticks(self):
        checked = 0
        for f in judged_files():
            midi = load(f)
            if midi.ticks_per_beat & 0x8000 or not midi.tracks:
                continue
            if not any(m.type == "time_signature" for m in midi.tracks[0]):
                continue
            length = max(sum(m.time for m in t) for t in midi.tracks)
            starts, _ = bar_starts(f, 4)
            if length <= starts[3]:
                continue
            with self.subTest(os.path.basename(f)):
                self.same_bytes(f, ["-frombar", "2", "-tobar", "3"], ["-from", str(int(starts[1])), "-to", str(int(starts[3]))])
                checked += 1
        self.assertGreaterEqual(checked, 4)


if __name__ == "__main__":
    unittest.main()
