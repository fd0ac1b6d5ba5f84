"""Cuts of real files by ticks, tracks and channels, judged by mido: the output parses, the
channel messages of the selected channels inside the interval stand shifted by its start,
programs and channel pressure from before it stand at time 0, so do the meta events that set
the song up but no text of an earlier time (lyrics on the karaoke files), no note starts at the
end bound, the notes still sounding there are switched off at it, and every track ends with
exactly one end-of-track."""
import os
import unittest

from common import TempDirTest, absolute, corpus_files, judged_files, load, midicsv_accepts, run
from smfbuild import eot, ev, meta, smf, track

# Under the sanitizers every process start costs much more: the corpus checks take every fourth
# file then.
CORPUS_STEP = 4 if os.environ.get("TRACKSNIP_SANITIZED", "0") == "1" else 1
SETUP = ("program_change", "aftertouch")


def expected_channel_messages(track, start, end, channels):
    """What the cut should keep of one input track, as (output tick, message) in order."""
    out = []
    for t, m in absolute(track):
        if end > 0 and t > end:
            break
        if not hasattr(m, "channel") or m.channel not in channels:
            continue
        if end > 0 and t == end and m.type == "note_on" and m.velocity > 0:
            continue
        if t >= start:
            out.append((t - max(start, 0), m.copy(time=0)))
        elif m.type in SETUP:
            out.append((0, m.copy(time=0)))
    return out


def timed_text(tick, m):
    """A lyric, marker, cue point, or text after tick 0: it tells of its own time."""
    return m.type in ("lyrics", "marker", "cue_marker") or (m.type == "text" and tick > 0)


def metas_at_start(track, start):
    """The meta events a cut from start writes at its time 0, in order: those before the start
    that set the song up, then those at the start."""
    return [bytes(m.bytes()) for t, m in absolute(track)
            if m.is_meta and m.type != "end_of_track" and (t == start or (t < start and not timed_text(t, m)))]


def sounding_at_end(track):
    on = set()
    for m in track:
        if m.type == "note_on" and m.velocity > 0:
            on.add((m.channel, m.note))
        elif m.type in ("note_on", "note_off"):
            on.discard((m.channel, m.note))
    return on


class Cuts(TempDirTest):
    def check_cut(self, path, start, end, channels, tracks=None):
        src = load(path)
        out = self.path("cut.mid")
        args = ["-from", str(start)] + (["-to", str(end)] if end >= 0 else [])
        if channels != set(range(16)):
            args += ["-chns", ",".join(str(c + 1) for c in sorted(channels))]
        if tracks:
            args += ["-trks", ",".join(str(t) for t in tracks)]
        status, _, stderr = run(args + [path, out])
        self.assertEqual(status, 0, stderr)
        ok, csv = midicsv_accepts(out)
        self.assertTrue(ok)
        cut = load(out)
        chosen = [i for i in range(len(src.tracks)) if not tracks or i + 1 in tracks]
        self.assertEqual(len(cut.tracks), len(chosen))
        for i, t in zip(chosen, cut.tracks):
            self.assertEqual([m.type for m in t].count("end_of_track"), 1)
            self.assertEqual(t[-1].type, "end_of_track")
            self.assertEqual(sounding_at_end(t), set())
            want = expected_channel_messages(src.tracks[i], start, end, channels)
            got = [(tick, m.copy(time=0)) for tick, m in absolute(t) if hasattr(m, "channel")]
            self.assertEqual(got[:len(want)], want, "track %d" % (i + 1))
            cut_at_end = end > 0 and sum(m.time for m in src.tracks[i]) > end
            # only the closing note-offs, the filler pair and the pedals let up at the end bound follow
            for tick, m in got[len(want):]:
                if m.type == "control_change":
                    self.assertEqual((m.control in (64, 66, 67), m.value, tick), (True, 0, end - max(start, 0)))
                    continue
                self.assertIn(m.type, ("note_off", "note_on"))
                self.assertEqual(m.velocity, 0)
                if m.type == "note_off" and cut_at_end:
                    self.assertEqual(tick, end - max(start, 0))
        return cut

    def test_middle_of_every_parseable_file(self):
        files = judged_files()
        self.assertGreater(len(files), 250)
        for f in files[::CORPUS_STEP]:
            length = max((sum(m.time for m in t) for t in load(f).tracks), default=0)
            with self.subTest(os.path.relpath(f)):
                self.check_cut(f, length // 4, 3 * length // 4, set(range(16)))

    def test_channels_and_tracks(self):
        names = ["test-multichannel-chords-3.mid", "test-all-gm-percussion.mid", "test-all-gs-sounds.mid",
                 "header-type-01-multi-track.mid", "test-karaoke-kar.mid"]
        files = [f for f in corpus_files() if os.path.basename(f) in names]
        self.assertEqual(len(files), len(names))
        for f in files:
            n = len(load(f).tracks)
            for channels in ({0}, {9}, {1, 2, 9}):
                with self.subTest(os.path.basename(f), channels=channels):
                    self.check_cut(f, 0, -1, channels)
                    if n > 0:
                        self.check_cut(f, 200, 5000, channels, tracks=[1, n] if n > 1 else [1])
            if n == 0:  # a track list names tracks the file has
                status, _, stderr = run(["-trks", "1", f, self.path("cut.mid")])
                self.assertEqual((status, stderr), (1, "Error: track 1 is not in the file (it has 0 tracks)\n"))

    def test_tracks_of_more_than_a_mebibyte(self):
        # Chunks this long are written while the next track is read: each must land whole and in
        # its place.
        def notes(channel, n):  # each with a text of 1000 bytes, so that few events make a long chunk
            return [e for i in range(n) for e in (ev(10, 0x90 | channel, 40 + i % 40, 90), meta(0, 0x01, b"x" * 1000),
                                                  ev(10, 0x80 | channel, 40 + i % 40, 0))]
        song = self.write("long.mid", smf(1, 480, track(*notes(0, 1200), eot()), track(*notes(3, 1200), eot())))
        for channels in (set(range(16)), {0}):
            with self.subTest(channels=channels):
                self.check_cut(song, 100, -1, channels)

    def test_metas_before_the_start_but_text_of_its_time(self):
        checked = 0
        for f in judged_files()[::CORPUS_STEP]:
            src = load(f)
            length = max((sum(m.time for m in t) for t in src.tracks), default=0)
            start = length // 3
            if start == 0:
                continue
            with self.subTest(os.path.relpath(f)):
                cut = self.check_cut(f, start, -1, set(range(16)))
                for i, (before, after) in enumerate(zip(src.tracks, cut.tracks)):
                    got = [bytes(m.bytes()) for t, m in absolute(after) if t == 0 and m.is_meta and m.type != "end_of_track"]
                    self.assertEqual(got, metas_at_start(before, start), "track %d" % (i + 1))
                    checked += any(timed_text(t, m) for t, m in absolute(before) if t < start)
        self.assertGreater(checked, 10 // CORPUS_STEP)

    def test_a_karaoke_cut_sings_no_earlier_syllable(self):
        f = [p for p in corpus_files() if p.endswith("test-karaoke-kar.mid")][0]
        src = load(f)
        for bars in (("2", "3"), ("3", "4"), ("2:3", "4")):
            with self.subTest(bars=bars):
                out = self.path("cut.mid")
                status, _, stderr = run(["-frombar", bars[0], "-tobar", bars[1], f, out])
                self.assertEqual(status, 0, stderr)
                self.assertTrue(midicsv_accepts(out)[0])
                cut = load(out)
                timed = [(t, m) for tr in cut.tracks for t, m in absolute(tr)]
                first_note = min(t for t, m in timed if m.type == "note_on" and m.velocity > 0)
                early = [m.text for t, m in timed if t <= first_note and timed_text(1, m)]
                # The syllables at the start of bar bars[0] (four beats of 100 ticks a bar), and
                # the tick 0 texts of the karaoke header.
                bar, _, beat = bars[0].partition(":")
                start = (int(bar) - 1) * 400 + (int(beat) - 1 if beat else 0) * 100
                want = [m.text for tr in src.tracks for t, m in absolute(tr)
                        if (t == 0 and m.type == "text") or (t == start and timed_text(1, m))]
                self.assertEqual(early, want)
                self.assertTrue(want[-1:] and not want[-1].startswith("@"))

    def test_programs_from_before_the_start_stand_at_zero(self):
        f = [p for p in corpus_files() if p.endswith("test-all-gm-sounds.mid")][0]
        cut = self.check_cut(f, 5000, 9000, set(range(16)))
        programs = [(tick, m) for t in cut.tracks for tick, m in absolute(t) if m.type == "program_change"]
        self.assertTrue(programs)
        self.assertTrue(any(tick == 0 for tick, _ in programs))


if __name__ == "__main__":
    unittest.main()
