"""Files lasting more than 2^31 ticks: times are 64-bit counts, so the duration line and the
listing give the true times, and a gap longer than the largest delta time (0x0FFFFFFF) in an
output is bridged by empty text events, so that the output reads again. Judged by midicsv, by
mido and by bytes."""
import unittest

from common import TempDirTest, load, midicsv_accepts, run
from smfbuild import eot, ev, meta, smf, tempo, track

STEP = 0x0FFFFFF0  # a delta time near the largest
STEPS = 10         # past 2^31 ticks, and past it by more than the largest delta
LENGTH = STEP * STEPS + 10
BRIDGE = bytes([0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00])  # 0x0FFFFFFF ticks, then an empty text


def empty_texts(ticks):
    """Empty text events, STEP ticks apart, that carry a track on by ticks; the rest after them."""
    return [meta(STEP, 0x01) for _ in range(ticks // STEP)], ticks % STEP


def long_song():
    """480 ticks a quarter at 120 BPM in 4/4; a note on channel 1 at each step, and one on
    channel 16 struck past 2^31 ticks."""
    texts, rest = empty_texts(LENGTH)
    conductor = track(tempo(0, 500000), meta(0, 0x58, bytes([4, 2, 24, 8])), *texts, eot(rest))
    melody = [ev(0 if i == 0 else STEP - 10, 0x90, 60, 90) for i in range(STEPS)]
    melody = [e for i, on in enumerate(melody) for e in (on, ev(10, 0x80, 60, 0))]
    late = track(*[meta(STEP, 0x01) for _ in range(8)], ev(200, 0x9F, 40, 70), ev(5, 0x8F, 40, 0), eot(0))
    return smf(1, 480, conductor, track(*melody, eot(LENGTH - STEP * (STEPS - 1) - 10)), late)


class LongFile(TempDirTest):
    def setUp(self):
        super().setUp()
        self.song = self.write("long.mid", long_song())

    def test_the_listing_gives_the_true_length_and_bars(self):
        status, out, err = run(["-list", self.song])
        self.assertEqual((status, err), (0, ""))
        text = out.decode()
        bars = LENGTH // 1920 + 1
        self.assertIn(f"Length   {LENGTH * 1000 // 960 // 60000}:", text)
        self.assertIn(f", {LENGTH} ticks, {bars} bars\n", text)
        self.assertNotIn(" -", text.split("Tracks")[0] if "Tracks" in text else "")
        status, out, _ = run(["-list", "-json", self.song])
        self.assertEqual(status, 0)
        self.assertIn(f'"ticks": {LENGTH}', out.decode())

    def test_the_duration_line_is_the_true_time(self):
        cases = [
            (["-from", "2147483000"], LENGTH - 2147483000),
            (["-chns", "1"], LENGTH),
            (["-from", "2147483647", "-to", "2147483647"], 0),
            (["-chns", "16", "-from", "2147483647"], LENGTH - 2147483647),
        ]
        for options, ticks in cases:
            with self.subTest(options=options):
                out_path = self.path("o.mid")
                status, out, err = run(options + [self.song, out_path])
                self.assertEqual(status, 0)
                self.assertNotIn("Error", err)
                whole, rest = divmod(ticks * 1000000 // 960 + (ticks * 1000000 % 960 * 2 >= 960), 1000000)
                self.assertEqual(out.decode(), f"{whole}.{rest:06d}\n")
                self.assertTrue(midicsv_accepts(out_path)[0])

    def test_a_cut_past_2_31_ticks_reads_and_cuts_again(self):
        out_path, again_path = self.path("o.mid"), self.path("again.mid")
        status, _, err = run(["-chns", "16", "-from", "2147483647", self.song, out_path])
        self.assertEqual((status, err), (0, ""))
        with open(out_path, "rb") as f:
            data = f.read()
        self.assertIn(BRIDGE, data)
        self.assertTrue(midicsv_accepts(out_path)[0])
        lengths = [sum(m.time for m in t) for t in load(out_path).tracks]
        self.assertEqual(lengths, [LENGTH - 2147483647] * 2 + [STEP * 8 + 205 - 2147483647])
        status, _, err = run(["-chns", "16", out_path, again_path])
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(midicsv_accepts(again_path)[0])
        # Every channel 1 note, the last of them past 2^31 ticks.
        status, _, err = run(["-chns", "1", self.song, out_path])
        self.assertEqual((status, err), (0, ""))
        notes = [m for m in load(out_path).tracks[1] if m.type == "note_on"]
        self.assertEqual(len(notes), STEPS)
        self.assertEqual(sum(m.time for m in load(out_path).tracks[1]), LENGTH)


if __name__ == "__main__":
    unittest.main()
