"""-roll: the piano roll in SVG, read back with an XML parser. Over the corpus, one labelled bar
for each bar the listing counts and a legend entry for each channel; on generated songs, every
note where mido finds it, the cut's interval where the cut's bounds fall, the tracks and channels
it leaves out in grey and the pieces of -every where the split puts them; the errors; and a
dense 64 MiB file drawn within a fixed size in about the time of its listing."""
import json
import os
import re
import time
import unittest
import xml.etree.ElementTree as ET

from common import (SOURCE, TempDirTest, absolute, corpus_files, load, run, seconds_to_tick,
                    tempo_segments)
import smfbuild as sb

SVG = "{http://www.w3.org/2000/svg}"
SANITIZED = os.environ.get("TRACKSNIP_SANITIZED", "0") in ("1", "ON", "TRUE", "true")
MARK = re.compile(r"M(\d+) ([\d.]+)h(\d+)")


def with_class(root, tag, cls):
    return [e for e in root.iter(SVG + tag) if e.get("class") == cls]


class Roll:
    """A roll read back: its plot, bar labels, legend, track rows and marks."""

    def __init__(self, data):
        self.data = data
        self.root = ET.fromstring(data)
        plot = with_class(self.root, "rect", "plot")[0]
        self.x0, self.width = float(plot.get("x")), float(plot.get("width"))
        self.bars = [(int(t.text), float(t.get("x"))) for t in with_class(self.root, "text", "bar")]
        self.legend = ["".join(e.itertext()) for e in with_class(self.root, "g", "legend-entry")]
        self.swatches = {}
        for e in with_class(self.root, "g", "legend-entry"):
            channel = int(re.match(r"ch (\d+):", "".join(e.itertext())).group(1))
            self.swatches[channel] = e.find(SVG + "rect").get("fill")
        self.rows = {}
        for g in with_class(self.root, "g", "track"):
            number = int(g.find(SVG + "text").text.split()[0])
            self.rows[number] = g

    def x(self, tick, length):
        """Where a tick lies, to the tenth of a pixel below, as the roll places it."""
        return self.x0 + (tick * self.width * 10 // length) / 10

    def marks(self, row, lane="lane"):
        """(colour, x, y, width) of each mark in a row's lane ("lane" or "drum-lane")."""
        rect = row.find(SVG + "rect[@class='%s']" % lane)
        top, bottom = float(rect.get("y")), float(rect.get("y")) + float(rect.get("height"))
        out = []
        for p in row.iter(SVG + "path"):
            for x, y, w in MARK.findall(p.get("d")):
                if top <= float(y) <= bottom:
                    out.append((p.get("stroke"), int(x), float(y), int(w)))
        return out


def listing(path, *options):
    status, out, _ = run(["-list", "-json"] + list(options) + [path])
    return status, json.loads(out) if out else None


def bar_ticks(listed, bar):
    """The tick where a bar starts, from the meters the listing gives (each with its tick and bar)."""
    division = listed["division"]
    meters = [m for m in listed["time_signatures"] if m["bar"] <= bar] or [
        {"tick": 0, "bar": 1, "numerator": 4, "denominator": 4}]
    m = meters[-1]
    return m["tick"] + (bar - m["bar"]) * m["numerator"] * 4 * division / m["denominator"]


def label_step(width, bars):
    """Every how many bars a number stands: a power of two, 28 pixels apart on average."""
    step = 1
    while step * width / bars < 28:
        step *= 2
    return step


class CorpusRolls(unittest.TestCase):
    def test_each_file_is_drawn_with_its_bars_and_channels(self):
        files = corpus_files()[::4] if SANITIZED else corpus_files()
        drawn = 0
        for f in files:
            with self.subTest(f=os.path.relpath(f)):
                status, out, err = run(["-roll", "-", f])
                listed_status, listed = listing(f)
                if "error" in listed:  # not a MIDI file: the roll fails as the listing does
                    self.assertEqual(status, 1)
                    self.assertEqual(out, b"")
                    self.assertTrue(err.startswith("Error: " + listed["error"]["message"]), err)
                    continue
                self.assertEqual(status, listed_status, err)
                roll = Roll(out)
                drawn += 1
                self.assertNotIn(b"<script", out)
                self.assertEqual(roll.width, 1600 - 162)
                bars = listed["length"]["bars"] or 0
                if not bars:
                    self.assertEqual(roll.bars, [])
                else:
                    step = label_step(roll.width, bars)
                    self.assertEqual([b for b, _ in roll.bars], list(range(1, bars + 1, step)))
                    length = max(listed["length"]["ticks"], 1)
                    for bar, x in roll.bars[:50]:
                        self.assertAlmostEqual(x, roll.x(bar_ticks(listed, bar), length) + 2, delta=0.11)
                channels = sorted({c for t in listed["tracks"] for c in t["channels"]})
                self.assertEqual([int(re.match(r"ch (\d+):", e).group(1)) for e in roll.legend], channels)
                drawn_tracks = [t["number"] for t in listed["tracks"][:64] if t["notes"] > 0]
                self.assertEqual(sorted(roll.rows), drawn_tracks)
        self.assertGreater(drawn, len(files) // 2)


# A song in 4/4 then 3/4 from bar 3, division 96: a melody on channel 1 (Violin), a bass on
# channel 2, drums on channel 10, markers, and a tempo change.
DIVISION = 96


def song():
    conductor = sb.track(sb.meta(0, 0x03, b"conductor"), sb.tempo(0, 500000),
                         sb.meta(0, 0x06, b"verse <1>"), sb.meta(768, 0x58, bytes([3, 2, 24, 8])),
                         sb.tempo(0, 750000), sb.meta(288, 0x06, b"chorus & co"), sb.eot(1440))
    melody = [sb.meta(0, 0x03, b"melody"), sb.ev(0, 0xC0, 40)]
    for i in range(24):
        key = 60 + (i * 5) % 19
        melody += [sb.ev(0 if i == 0 else 24, 0x90, key, 80), sb.ev(72, 0x80, key, 0)]
    bass = [sb.meta(0, 0x03, b"bass"), sb.ev(0, 0xC1, 33)]
    for i in range(12):
        key = 36 + (i * 3) % 10
        bass += [sb.ev(0, 0x91, key, 90), sb.ev(190, 0x91, key, 0), sb.ev(2, 0xB1, 7, 100)]
    drums = [sb.meta(0, 0x03, b"drums")]
    for i in range(48):
        drums += [sb.ev(0 if i == 0 else 44, 0x99, 36 if i % 2 == 0 else 42, 100), sb.ev(4, 0x89, 36 if i % 2 == 0 else 42, 0)]
    return sb.smf(1, DIVISION, conductor, sb.track(*melody, sb.eot()), sb.track(*bass, sb.eot()),
                  sb.track(*drums, sb.eot()))


def notes_of(track):
    """(channel from 1, key, on, off) of each note of a mido track, pitched ones paired."""
    out, sounding = [], {}
    for t, m in absolute(track):
        if m.type == "note_on" and m.velocity > 0:
            sounding[(m.channel, m.note)] = t
            if m.channel == 9:
                out.append((10, m.note, t, t))
        elif m.type in ("note_off", "note_on") and (m.channel, m.note) in sounding and m.channel != 9:
            out.append((m.channel + 1, m.note, sounding.pop((m.channel, m.note)), t))
    return out


class SongRolls(TempDirTest):
    def setUp(self):
        super().setUp()
        self.song = self.write("song.mid", song())
        self.mido = load(self.song)
        self.length = max(sum(m.time for m in t) for t in self.mido.tracks)

    def roll(self, *options):
        status, out, err = run(["-roll", "-"] + list(options) + [self.song])
        self.assertEqual((status, err), (0, ""))
        return Roll(out)

    def test_every_note_is_marked_where_mido_finds_it(self):
        roll = self.roll()
        self.assertEqual(sorted(roll.rows), [2, 3, 4])
        for number in (2, 3):
            row = roll.rows[number]
            lane = row.find(SVG + "rect[@class='lane']")
            top, height = float(lane.get("y")), int(lane.get("height"))
            notes = notes_of(self.mido.tracks[number - 1])
            high = max(k for _, k, _, _ in notes)
            low = min(k for _, k, _, _ in notes) // 12 * 12  # the lane opens with a C
            keys, bands = high - low + 1, min(height, high - low + 1)
            thickness = height * 10 // bands
            marks = roll.marks(row)
            self.assertEqual(len(marks), len(notes))
            for channel, key, on, off in notes:
                first = on * int(roll.width) // self.length
                last = max(first, (off * int(roll.width) - 1) // self.length)
                band = (high - key) * bands // keys
                y = (int(top * 10) + band * height * 10 // bands + thickness // 2) / 10
                self.assertIn((roll.swatches[channel], int(roll.x0) + first, y, last - first + 1), marks,
                              (number, key, on, off))
            octaves = [t.text for t in row.iter(SVG + "text") if t.get("class") == "octave"]
            self.assertEqual(octaves, ["C%d" % (k // 12 - 1) for k in range(low, high + 1, 12)])
        drum_marks = roll.marks(roll.rows[4], "drum-lane")
        self.assertEqual(len({y for _, _, y, _ in drum_marks}), 2)  # a band for each drum struck
        self.assertEqual(len(drum_marks), 48)
        self.assertTrue(all(w >= 3 for _, _, _, w in drum_marks))

    def test_the_labels_legend_and_names(self):
        roll = self.roll()
        texts = lambda cls: [t.text for t in with_class(roll.root, "text", cls)]
        self.assertEqual(texts("marker"), ["verse <1>", "chorus & co"])
        self.assertIn(b"verse &lt;1&gt;", roll.data)  # escaped in the file, as XML wants
        self.assertEqual(texts("meter"), ["4/4", "3/4"])
        self.assertEqual(texts("tempo"), ["120 BPM", "80 BPM"])
        self.assertEqual(roll.legend, ["ch 1: Violin", "ch 2: Electric Bass (finger)", "ch 10: drums"])
        self.assertEqual([t.text for t in with_class(roll.root, "text", "track-name")], ["2 melody", "3 bass", "4 drums"])
        self.assertEqual(len(set(roll.swatches.values())), 3)
        listed = listing(self.song)[1]
        self.assertEqual([b for b, _ in roll.bars], list(range(1, listed["length"]["bars"] + 1)))
        bar3 = dict(roll.bars)[3]
        self.assertAlmostEqual(bar3, roll.x(8 * DIVISION, self.length) + 2, delta=0.11)

    def test_the_cuts_interval_is_shaded_where_its_bounds_fall(self):
        segs = tempo_segments(self.mido.tracks[0], DIVISION)
        cases = [
            (["-frombar", "2", "-tobar", "3"], 4 * DIVISION, 8 * DIVISION + 3 * DIVISION),
            (["-fromsec", "1.5", "-tosec", "4"], seconds_to_tick(segs, "1.5", DIVISION),
             seconds_to_tick(segs, "4", DIVISION)),
            (["-frommarker", "chorus & co"], 8 * DIVISION + 3 * DIVISION, self.length),
            (["-from", "100", "-to", "999999"], 100, self.length),  # drawn no further than the song
        ]
        for options, start, end in cases:
            with self.subTest(options=options):
                roll = self.roll(*options)
                [shade] = with_class(roll.root, "rect", "interval")
                x, w = float(shade.get("x")), float(shade.get("width"))
                self.assertAlmostEqual(x, roll.x(start, self.length), delta=0.11)
                self.assertAlmostEqual(x + w, roll.x(end, self.length), delta=0.21)
        self.assertEqual(with_class(self.roll("-chns", "1").root, "rect", "interval"), [])

    def test_what_the_cut_leaves_out_is_grey(self):
        roll = self.roll("-trks", "2,4", "-nochns", "10")
        grey = "#c8c8c8"
        self.assertTrue(all(c != grey for c, _, _, _ in roll.marks(roll.rows[2])))
        self.assertTrue(all(c == grey for c, _, _, _ in roll.marks(roll.rows[3])))
        self.assertTrue(all(c == grey for c, _, _, _ in roll.marks(roll.rows[4], "drum-lane")))
        self.assertEqual([t.text for t in with_class(roll.root, "text", "track-name")],
                         ["2 melody", "3 bass (left out)", "4 drums"])
        self.assertEqual(roll.legend[2], "ch 10: drums (left out)")
        self.assertEqual(roll.swatches[10], grey)

    def test_the_pieces_are_drawn_where_the_split_puts_them(self):
        for options, boundaries in [
            (["-every", "768ticks"], [0, 768, 1536, 2304, self.length]),
            (["-every", "marker"], [0, 8 * DIVISION + 3 * DIVISION, self.length]),
            (["-every", "2bars", "-frombar", "2"], [4 * DIVISION, 8 * DIVISION + 3 * DIVISION,
                                                    8 * DIVISION + 9 * DIVISION, 8 * DIVISION + 15 * DIVISION,
                                                    self.length]),
        ]:
            with self.subTest(options=options):
                roll = self.roll(*options)
                xs = [float(line.get("x1")) for line in with_class(roll.root, "line", "piece")]
                self.assertEqual(len(xs), len(boundaries))
                for x, tick in zip(xs, boundaries):
                    self.assertAlmostEqual(x, roll.x(tick, self.length), delta=0.11)
                self.assertEqual([t.text for t in with_class(roll.root, "text", "piece")],
                                 [str(k) for k in range(1, len(boundaries))])
                status, out, _ = run(["-list"] + options + [self.song])
                self.assertEqual(len(out.splitlines()), len(boundaries) - 1)

    def test_the_file_and_standard_output_hold_the_same_picture(self):
        status, out, err = run(["-roll", self.path("r.svg"), "-rollwidth", "900", self.song])
        self.assertEqual((status, out, err), (0, b"", ""))
        status, to_stdout, _ = run(["-roll", "-", "-rollwidth", "900", "-"], stdin=self.read("song.mid"))
        self.assertEqual(to_stdout, self.read("r.svg"))
        self.assertEqual(ET.fromstring(to_stdout).get("width"), "900")
        self.assertEqual(self.leftovers(), [])

    def test_mistakes_write_no_picture(self):
        self.write("text.mid", b"not a MIDI file at all")
        cases = [
            (["-rollwidth", "399", self.song], "Error: a piano roll is 400 to 10000 pixels wide, not 399\n"),
            (["-replace", "1,0,0", self.song], "Error: -roll draws the song and -replace patches a byte: give one of them\n"),
            (["-trks", "9", self.song], "Error: track 9 is not in the file (it has 4 tracks)\n"),
            (["-every", "marker", "-frombar", "5", self.song], "Error: -every marker splits at markers, and the cut holds none\n"),
            ([self.path("text.mid")], None),
        ]
        for options, err in cases:
            with self.subTest(options=options):
                status, out, message = run(["-roll", self.path("r.svg")] + options)
                self.assertEqual((status, out), (1, b""))
                if err:
                    self.assertEqual(message, err)
                else:
                    self.assertTrue(message.startswith("Error: "), message)
                self.assertFalse(os.path.exists(self.path("r.svg")))
                self.assertEqual(self.leftovers(), [])

    def test_a_damaged_file_is_drawn_as_far_as_it_reads(self):
        data = song()
        damaged = self.write("damaged.mid", data[:len(data) - 200])
        status, out, err = run(["-roll", "-", damaged])
        listed_status, listed = listing(damaged)
        self.assertEqual((status, listed_status), (1, 1))
        self.assertEqual(err.splitlines(), ["warning: " + w for w in listed["warnings"]])
        self.assertEqual(sorted(Roll(out).rows), [t["number"] for t in listed["tracks"] if t["notes"] > 0])


class ReadmeRoll(unittest.TestCase):
    def test_the_readmes_picture_is_the_roll_of_the_sample_song(self):
        status, out, _ = run(["-roll", "-", os.path.join(SOURCE, "sample", "song.mid")])
        with open(os.path.join(SOURCE, "docs", "sample-roll.svg"), "rb") as f:
            self.assertEqual((status, out), (0, f.read()))


class BoundedRolls(TempDirTest):
    def test_the_first_20_warnings_are_said_and_how_many_more(self):
        bare = sb.track(sb.ev(0, 0x90, 60, 64), sb.ev(96, 0x80, 60, 0))  # no end of track
        path = self.write("bare.mid", sb.smf(1, 96, *([bare] * 25)))
        status, out, err = run(["-roll", "-", path])
        listed = listing(path)[1]
        self.assertEqual(status, 0)
        self.assertEqual(len(listed["warnings"]), 25)
        self.assertEqual(err.splitlines(), ["warning: " + w for w in listed["warnings"][:20]] +
                         ["warning: and 5 more, which tracksnip -list shows"])
        self.assertEqual(sorted(Roll(out).rows), list(range(1, 26)))

    def test_the_tracks_after_the_64th_are_named_not_drawn(self):
        note = sb.track(sb.ev(0, 0x90, 60, 64), sb.ev(96, 0x80, 60, 0), sb.eot())
        path = self.write("many.mid", sb.smf(1, 96, *([note] * 70)))
        status, out, _ = run(["-roll", "-", path])
        roll = Roll(out)
        self.assertEqual(sorted(roll.rows), list(range(1, 65)))
        [undrawn] = with_class(roll.root, "text", "undrawn")
        self.assertEqual(undrawn.text, "tracks 65 to 70 hold notes and are not drawn: the roll draws the first 64 tracks")

    def test_a_song_past_2_to_the_31_ticks_is_drawn_to_its_end(self):
        gap = 0x0FFFFFFF
        events = [sb.ev(0, 0x90, 60, 64)] + [sb.meta(gap, 0x01) for _ in range(20)]
        events += [sb.ev(0, 0x80, 60, 0), sb.ev(0, 0x90, 72, 64), sb.ev(gap, 0x80, 72, 0), sb.eot()]
        path = self.write("long.mid", sb.smf(0, 96, sb.track(*events)))
        length = 21 * gap
        self.assertEqual(sum(m.time for m in load(path).tracks[0]), length)
        status, out, _ = run(["-roll", "-", path])
        self.assertEqual(status, 0)
        roll = Roll(out)
        marks = sorted((x, w) for _, x, _, w in roll.marks(roll.rows[1]))
        # The time cells widen to less than a pixel: a note is drawn within two pixels of its ends.
        for (x, w), (on, off) in zip(marks, [(0, 20 * gap), (20 * gap, length)]):
            self.assertLessEqual(abs(x - roll.x(on, length)), 2)
            self.assertLessEqual(abs(x + w - roll.x(off, length)), 2)
        self.assertLessEqual(roll.bars[-1][0], 14680064)  # the listing's bars
        self.assertLess(14680064, roll.bars[-1][0] + roll.bars[1][0] - 1)

    def test_a_dense_64_mib_file_stays_small_and_takes_about_a_listings_time(self):
        # 16 tracks of 4 MiB: notes on every channel over 100 keys, their gaps irregular, so
        # that the marks break up wherever the pixels let them.
        tracks = []
        for t in range(16):
            channel = t
            pattern = b"".join(sb.ev((k * 37 + t) % 23, 0x90 | channel, 20 + k, 64) + sb.ev((k * 11) % 17 + 1, 0x80 | channel, 20 + k, 0)
                               for k in range(100))
            body = pattern * ((4 << 20) // len(pattern) + 1)
            tracks.append(sb.track(body, sb.eot()))
        path = self.write("dense.mid", sb.smf(1, 480, *tracks))
        self.assertGreater(os.path.getsize(path), 64 << 20)

        def timed(args):
            best = None
            for _ in range(3):
                start = time.perf_counter()
                status, out, err = run(args, timeout=300)
                took = time.perf_counter() - start
                self.assertIn(status, (0,), err)
                best = took if best is None else min(best, took)
            return best, out

        listing_time, _ = timed(["-list", path])
        roll_time, out = timed(["-roll", "-", path])
        print("\ndense 64 MiB: -list %.3f s, -roll %.3f s, the roll %d bytes" % (listing_time, roll_time, len(out)))
        roll = Roll(out)
        marks = sum(len(MARK.findall(p.get("d"))) for p in roll.root.iter(SVG + "path"))
        lanes = sum(int(r.get("height")) for r in roll.root.iter(SVG + "rect") if r.get("class") in ("lane", "drum-lane"))
        self.assertLessEqual(marks, lanes * roll.width)  # one mark a pixel at the most
        self.assertLess(len(out), 4 << 20)
        if not SANITIZED:
            self.assertLess(roll_time, 2 * listing_time + 0.5)


if __name__ == "__main__":
    unittest.main()
