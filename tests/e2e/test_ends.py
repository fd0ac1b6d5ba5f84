"""Where a cut ends: every track's end-of-track at the end bound (or where the input's stood
without one), so that the pieces of a split tile the song; the pedals let up at the end bound; a
cut that holds no note of an input that has some says so. Judged by mido and by bytes, on built
files and on the corpus."""
import os
import unittest

from common import TempDirTest, absolute, judged_files, load, run
from smfbuild import eot, ev, meta, smf, tempo, track

PEDALS = (64, 66, 67)
# Under the sanitizers every process start costs much more: the corpus checks take every fourth
# file then.
CORPUS_STEP = 4 if os.environ.get("TRACKSNIP_SANITIZED", "0") == "1" else 1


def lengths(path):
    """Each track's length in ticks: the sum of its deltas, the end-of-track's included."""
    return [sum(m.time for m in t) for t in load(path).tracks]


def pedals_down(mido_track):
    """(channel, controller) of every pedal down at the track's end, as the messages leave it; a
    reset-all-controllers lets them up."""
    down = set()
    for m in mido_track:
        if m.type == "control_change" and m.control in PEDALS:
            (down.add if m.value >= 64 else down.discard)((m.channel, m.control))
        elif m.type == "control_change" and m.control == 121:
            down = {d for d in down if d[0] != m.channel}
    return down


def song():
    """A conductor with a trailing rest, a melody whose last note ends at 1900, a track that
    stops at 700 and one without an end-of-track: 480 ticks a quarter."""
    conductor = track(tempo(0, 500000), meta(0, 0x58, bytes([4, 2, 24, 8])), eot(3840))
    melody = track(*[e for i in range(4) for e in (ev(0, 0x90, 60 + i, 90), ev(475, 0x80, 60 + i, 0))],
                   eot(0))
    short = track(ev(100, 0x91, 50, 70), ev(600, 0x81, 50, 0), eot(0))
    return smf(1, 480, conductor, melody, short)


class CutTest(TempDirTest):
    def cut(self, data, *opts):
        src = self.write("in.mid", data)
        out = self.path("out.mid")
        status, _, err = run(list(opts) + [src, out])
        self.assertEqual(status, 0, err)
        return out

    def cut_bytes(self, data, *opts):
        self.cut(data, *opts)
        return self.read("out.mid")


class TrackEnds(CutTest):

    def test_every_track_ends_at_the_end_bound(self):
        # (options, each track's length): tracks that end before the bound, one cut there, and the
        # tempo track kept for a list that leaves it out.
        cases = [(["-from", "480", "-to", "1440"], [960, 960, 960]),
                 (["-from", "0", "-to", "5000"], [5000, 5000, 5000]),
                 (["-to", "1000"], [1000, 1000, 1000]),
                 (["-trks", "3", "-from", "100", "-to", "1000"], [900, 900])]
        for opts, want in cases:
            with self.subTest(opts=opts):
                self.assertEqual(lengths(self.cut(song(), *opts)), want)

    def test_an_end_bound_beyond_the_largest_delta_is_reached(self):
        # 0x0FFFFFFF ticks at most a delta: the rest of the way in empty text events, and the
        # output reads again, here and in midicsv.
        out = self.cut(song(), "-to", "600000000")
        self.assertEqual(lengths(out), [600000000] * 3)
        texts = [m for m in load(out).tracks[1] if m.type == "text"]
        self.assertEqual([m.text for m in texts], ["", ""])
        self.assertEqual(run(["-list", out])[0], 0)

    def test_without_an_end_bound_a_track_ends_where_the_input_ends(self):
        # The conductor's rest survives; a track ending before the start ends at 0.
        self.assertEqual(lengths(self.cut(song(), "-nofiller", "-from", "1000")), [2840, 900, 0])
        self.assertEqual(lengths(self.cut(song(), "-chns", "1")), [3840, 1900, 700])

    def test_a_track_without_an_end_of_track_ends_after_its_last_event(self):
        data = smf(0, 480, track(ev(0, 0x90, 60, 90), ev(300, 0x80, 60, 0)))
        raw = self.cut_bytes(data, "-chns", "1")
        self.assertTrue(raw.endswith(bytes([0x00, 0x90, 60, 90, 0x82, 0x2C, 0x80, 60, 0, 10, 0xFF, 0x2F, 0])), raw.hex())

    def test_the_end_of_track_follows_the_closing_note_offs(self):
        raw = self.cut_bytes(song(), "-trks", "2", "-from", "0", "-to", "700")
        # the second note sounds at 700: its note-off, then the end-of-track, both at the bound
        self.assertTrue(raw.endswith(bytes([0x81, 0x61, 0x80, 61, 0, 0x00, 0xFF, 0x2F, 0x00])), raw.hex())

    def test_a_listing_counts_the_bars_of_the_cut(self):
        src = self.write("in.mid", song())
        status, out, err = run(["-list", "-frombar", "1", "-tobar", "2", src])
        self.assertEqual(status, 0, err)
        self.assertIn(b"3840 ticks, 2 bars", out)

    def test_pieces_tile_the_cut(self):
        src = self.write("in.mid", song())
        for opts, total in [(["-to", "3000"], 3000), ([], 3840), (["-from", "700"], 3140)]:
            with self.subTest(opts=opts):
                for n in os.listdir(self.dir):
                    if n.startswith("p-"):
                        os.remove(self.path(n))
                status, _, err = run(["-nofiller", "-every", "700ticks"] + opts + [src, self.path("p-%02d.mid")])
                self.assertEqual(status, 0, err)
                pieces = sorted(n for n in os.listdir(self.dir) if n.startswith("p-"))
                ends = [max(lengths(self.path(n))) for n in pieces]
                self.assertEqual(ends[:-1], [700] * (len(pieces) - 1))
                self.assertEqual(sum(ends), total)

    def test_every_corpus_cut_with_an_end_bound_ends_there(self):
        # (options, the interval's length, None where the corpus file's meter sets it). The filler
        # pair of a track without a channel message in the interval starts at its last event and
        # lasts the interval: such a track may end later.
        cuts = [(["-from", "480", "-to", "1920"], 1440), (["-frombar", "2", "-tobar", "3"], None),
                (["-chase", "-to", "1000"], 1000), (["-every", "1bars", "-tobar", "3"], None)]
        checked = 0
        for f in judged_files()[::CORPUS_STEP]:
            for opts, span in cuts:
                for n in os.listdir(self.dir):
                    os.remove(self.path(n))
                status, _, err = run(opts + [f, self.path("p-%02d.mid" if "-every" in opts else "out.mid")])
                if status != 0:
                    continue
                for n in sorted(os.listdir(self.dir)):
                    with self.subTest(file=f, opts=opts, output=n):
                        ends = set()
                        for t in load(self.path(n)).tracks:
                            if not any(m.type == "note_on" and m.channel == 15 and m.note == 0 for m in t):
                                ends.add(sum(m.time for m in t))
                            self.assertEqual(pedals_down(t), set())
                        self.assertLessEqual(len(ends), 1)
                        if span is not None and ends:
                            self.assertEqual(ends, {span})
                        checked += 1
        self.assertGreater(checked, 0)

    def test_corpus_pieces_tile_the_input(self):
        for f in judged_files()[::CORPUS_STEP]:
            src = load(f)
            whole = max(lengths(f), default=0)
            for n in os.listdir(self.dir):
                os.remove(self.path(n))
            status, _, err = run(["-nofiller", "-every", "1bars", f, self.path("p-%03d.mid")])
            if status != 0 or not src.tracks:
                continue
            with self.subTest(file=f):
                pieces = sorted(n for n in os.listdir(self.dir) if n.startswith("p-"))
                ends = [max(lengths(self.path(n)), default=0) for n in pieces]
                self.assertEqual(sum(ends), whole)


class Pedals(CutTest):
    def test_the_pedals_down_at_the_end_bound_are_let_up(self):
        # channel 1: sustain down at 100; channel 2: soft down at 50 and sostenuto at 200, then
        # the soft pedal up at 300; channel 3 presses its sustain before the start only.
        data = smf(0, 480, track(ev(0, 0xB2, 64, 127), ev(50, 0xB1, 67, 100), ev(50, 0xB0, 64, 127),
                                 ev(0, 0x90, 60, 80), ev(100, 0xB1, 66, 64), ev(100, 0xB1, 67, 0),
                                 ev(500, 0x80, 60, 0), eot()))
        out = self.cut(data, "-from", "20", "-to", "400")
        ends = [(t, m.channel, m.control, m.value) for t, m in absolute(load(out).tracks[0])
                if m.type == "control_change" and t == 380]
        self.assertEqual(ends, [(380, 0, 64, 0), (380, 1, 66, 0)])
        raw = self.read("out.mid")
        # note-off, then the pedals in controller order, then the end-of-track: all at the bound
        self.assertTrue(raw.endswith(bytes([0x00, 0xB0, 64, 0, 0x00, 0xB1, 66, 0, 0x00, 0xFF, 0x2F, 0]))
                        and bytes([0x80, 60, 0]) in raw[-16:], raw.hex())
        self.assertEqual(pedals_down(load(out).tracks[0]), set())

    def test_only_pedals_the_output_holds_are_let_up(self):
        data = smf(0, 480, track(ev(0, 0xB3, 64, 127), ev(0, 0xB4, 66, 90), ev(0, 0xB4, 121, 0),
                                 ev(200, 0x93, 60, 80), ev(100, 0x83, 60, 0), eot()))
        cases = [(["-from", "100", "-to", "400"], []),                  # never written
                 (["-chase", "-from", "100", "-to", "400"], [(3, 64)]),  # chased: its reset lets 4 up
                 (["-chase", "-from", "100"], []),                       # no end bound
                 (["-chns", "4", "-to", "400"], [(3, 64)])]              # pressed inside
        for opts, want in cases:
            with self.subTest(opts=opts):
                t = load(self.cut(data, *opts)).tracks[0]
                end = sum(m.time for m in t)
                got = [(m.channel, m.control) for at, m in absolute(t)
                       if m.type == "control_change" and m.value == 0 and at == end and m.control in PEDALS]
                self.assertEqual(got, want)


class EmptyCuts(TempDirTest):
    def test_a_cut_without_notes_says_so(self):
        src = self.write("in.mid", song())
        silent = self.write("silent.mid", smf(0, 480, track(ev(0, 0xB0, 7, 100), eot(960))))
        warning = "warning: the cut holds no note\n"
        # (arguments, warned): channels or tracks without notes, a cut between notes, a restruck
        # note, a listing of the cut, an input without notes at all.
        cases = [(["-chns", "5", src], True), (["-trks", "1", src], True), (["-from", "3000", src], True),
                 (["-from", "100", "-to", "400", src], False), (["-restrike", "-from", "1000", "-to", "1010", src], False),
                 (["-from", "1000", "-to", "1010", src], True), (["-list", "-chns", "5", src], True),
                 (["-chns", "5", silent], False), (["-from", "10", silent], False), ([src], False)]
        for args, warned in cases:
            with self.subTest(args=args):
                out = [] if "-list" in args else [self.path("out.mid")]
                status, _, err = run(args + out)
                self.assertEqual(status, 0, err)
                self.assertEqual(warning in err, warned, err)

    def test_a_piece_without_notes_says_so(self):
        # notes in 0-1900 and 100-700: of pieces of 960 ticks to 3840, pieces 3 and 4 are silent
        src = self.write("in.mid", song())
        status, _, err = run(["-every", "960ticks", "-to", "3840", src, self.path("p-%d.mid")])
        self.assertEqual(status, 0, err)
        self.assertEqual([l for l in err.splitlines() if "holds no note" in l],
                         ["warning: piece 3 holds no note", "warning: piece 4 holds no note"])


if __name__ == "__main__":
    unittest.main()
