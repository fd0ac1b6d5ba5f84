"""Cuts in seconds and beats under the first track's tempo changes. The duration line is
checked against mido's own tick/second conversion and is the exact length, and the cut is the
cut at the last tick whose exact time is at or before each bound."""
import os
import unittest

from common import (SOURCE, TempDirTest, corpus_files, duration_line, judged_files, load, mido_seconds, run,
                    seconds_to_tick, tempo_segments, tick_seconds)
from smfbuild import eot, ev, meta, smf, tempo, track


def many_tempos():
    events = [meta(0, 0x03, b"accelerando")]
    for i in range(40):
        events.append(tempo(0 if i == 0 else 240, 700000 - 12000 * i))
    events.append(eot(0))
    notes = []
    for i in range(80):
        notes += [ev(0, 0x90, 60 + i % 12, 80), ev(120, 0x80, 60 + i % 12, 0)]
    return smf(1, 480, track(*events), track(*notes, eot()))


class Seconds(TempDirTest):
    def files(self):
        with_tempo = [f for f in judged_files() if not load(f).ticks_per_beat & 0x8000
                      and load(f).tracks and any(m.type == "set_tempo" for m in load(f).tracks[0])]
        self.assertTrue(with_tempo)
        return with_tempo + [os.path.join(SOURCE, "sample", "song.mid"), self.write("many.mid", many_tempos())]

    def test_seconds_cut_matches_mido_and_the_tick_rules(self):
        for f in self.files():
            src = load(f)
            length = max(sum(m.time for m in t) for t in src.tracks)
            total = mido_seconds(src.tracks[0], src.ticks_per_beat, length)
            for a, b in [(0.1, 0.7), (total / 3, 2 * total / 3), (0.0, total / 2)]:
                with self.subTest(os.path.basename(f), fromsec=a, tosec=b):
                    status, out, err = run(["-fromsec", "%.4f" % a, "-tosec", "%.4f" % b, f, self.path("s.mid")])
                    self.assertEqual(status, 0, err)
                    segs = tempo_segments(src.tracks[0], src.ticks_per_beat)
                    t1 = seconds_to_tick(segs, "%.4f" % a, src.ticks_per_beat)
                    t2 = seconds_to_tick(segs, "%.4f" % b, src.ticks_per_beat)
                    expected = (mido_seconds(src.tracks[0], src.ticks_per_beat, t2)
                                - mido_seconds(src.tracks[0], src.ticks_per_beat, t1))
                    self.assertAlmostEqual(float(out), expected, delta=1e-4)
                    exact = tick_seconds(segs, t2, src.ticks_per_beat) - tick_seconds(segs, t1, src.ticks_per_beat)
                    self.assertEqual(out.decode(), duration_line(exact) + "\n")
                    # The same cut in ticks gives the same file.
                    self.assertEqual(run(["-from", str(t1), "-to", str(t2), f, self.path("t.mid")])[0], 0)
                    self.assertEqual(self.read("s.mid"), self.read("t.mid"))

    def test_ten_seconds_at_constant_tempos(self):
        # Whole seconds fall on ticks at these tempos and divisions: the cut is ten seconds long
        # exactly, and it is the cut in ticks that mido puts ten seconds apart.
        for division, usec in [(480, 500000), (480, 468750), (96, 600000), (384, 375000), (960, 1000000)]:
            with self.subTest(division=division, tempo=usec):
                notes = [e for i in range(200) for e in (ev(0, 0x90, 60, 80), ev(division // 2, 0x80, 60, 0))]
                f = self.write("c.mid", smf(1, division, track(tempo(0, usec), eot()), track(*notes, eot())))
                status, out, err = run(["-fromsec", "10", "-tosec", "20", f, self.path("s.mid")])
                self.assertEqual((status, out), (0, b"10.000000\n"), err)
                src = load(f)
                t1, t2 = (s * 10 ** 6 * division // usec for s in (10, 20))
                self.assertEqual(run(["-from", str(t1), "-to", str(t2), f, self.path("t.mid")])[0], 0)
                self.assertEqual(self.read("s.mid"), self.read("t.mid"))
                for tick, seconds in ((t1, 10), (t2, 20)):
                    self.assertAlmostEqual(mido_seconds(src.tracks[0], division, tick), seconds, delta=1e-9)

    def test_beats_are_quarter_notes(self):
        song = os.path.join(SOURCE, "sample", "song.mid")
        status, out, _ = run(["-frombeat", "4", "-tobeat", "12", song, self.path("b.mid")])
        self.assertEqual(status, 0)
        run(["-from", "1920", "-to", "5760", song, self.path("t.mid")])
        self.assertEqual(self.read("b.mid"), self.read("t.mid"))
        self.assertEqual(out, b"4.666668\n")

    def test_prescan_leaves_the_first_track_as_it_was(self):
        # Tempo events past the cut's end change the map but not the cut.
        notes = [ev(0, 0x90, 60, 80), ev(960, 0x80, 60, 0)]
        plain = smf(1, 480, track(*notes, eot(5000)), track(*notes, eot()))
        tempos = smf(1, 480, track(*notes, tempo(3000, 300000), tempo(100, 900000), eot(1900)),
                     track(*notes, eot()))
        a, b = self.write("a.mid", plain), self.write("b.mid", tempos)
        for args in (["-from", "100", "-to", "2000"], ["-chns", "1", "-to", "1000"]):
            run(args + [a, self.path("a.out")])
            run(args + [b, self.path("b.out")])
            self.assertEqual(self.read("a.out"), self.read("b.out"))


if __name__ == "__main__":
    unittest.main()
