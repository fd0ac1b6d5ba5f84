"""The state at the start, judged by mido on real files cut inside: with -chase every
channel's controllers, pitch bend and parameters set by data entry at output time 0 are the
input's at the start, as a receiver that resets what a reset-all-controllers resets holds them, with
-restrike the notes sounding at output time 0 are those sounding in the input at the start, and
a note-off closes nothing only where the input's own closed nothing. Exclusions equal the lists
of the numbers left; -trim leaves no silence at either end. A small song's cut is checked to
the byte, and so is a small song's with a reset-all-controllers before the start."""
import collections
import os
import unittest

from common import TempDirTest, absolute, corpus_files, judged_files, load, midicsv_accepts, run
from smfbuild import eot, ev, smf, track

# Under the sanitizers every process start costs much more: the corpus checks take every fourth
# file then.
CORPUS_STEP = 4 if os.environ.get("TRACKSNIP_SANITIZED", "0") == "1" else 1
DATA_ENTRY = {6, 38, 96, 97}
PARAMETER_NUMBER = {98: ("nrpn", 1), 99: ("nrpn", 0), 100: ("rpn", 1), 101: ("rpn", 0)}
PARAMETER_SEQUENCE = DATA_ENTRY | set(PARAMETER_NUMBER)
CHASED_SINGLY = set(range(120)) - {0, 32} - PARAMETER_SEQUENCE
RESET_BY_121 = {1, 11, 64, 65, 66, 67}  # and the parameter number, the pitch bend, the key pressures


def channel_state(timed, until):
    """Per channel, what a receiver holds after the messages at or before until: the last value
    of each controller (but the channel-mode messages 121-127) and of the pitch bend, and the
    data entries of each parameter that the parameter numbers before them chose; a
    reset-all-controllers clears what it resets and sets the parameter number to none."""
    state = collections.defaultdict(dict)
    chosen = collections.defaultdict(lambda: [None, None, None])  # kind, MSB, LSB
    for t, m in timed:
        if t > until:
            break
        if m.type == "control_change" and m.control == 121:
            state[m.channel] = {k: v for k, v in state[m.channel].items() if k != "bend" and k not in RESET_BY_121}
            chosen[m.channel] = [None, None, None]
        elif m.type == "control_change" and m.control in PARAMETER_NUMBER:
            kind, byte = PARAMETER_NUMBER[m.control]
            chosen[m.channel][0] = kind
            chosen[m.channel][1 + byte] = m.value
        elif m.type == "control_change" and m.control in DATA_ENTRY:
            if chosen[m.channel][0] is not None:
                entries = state[m.channel].setdefault(tuple(chosen[m.channel]) + (m.control,), [])
                entries.append(m.value)
        elif m.type == "control_change" and m.control < 121:
            state[m.channel][m.control] = m.value
        elif m.type == "pitchwheel":
            state[m.channel]["bend"] = m.pitch
    return {c: s for c, s in state.items() if s}


def chased_kinds(timed, at):
    """How many controller changes (but the bank select, the parameter sequence and the
    channel-mode messages) and pitch bends stand at tick at, per channel and kind."""
    kinds = collections.Counter()
    for t, m in timed:
        if t == at and m.type == "control_change" and m.control in CHASED_SINGLY:
            kinds[(m.channel, m.control)] += 1
        elif t == at and m.type == "pitchwheel":
            kinds[(m.channel, "bend")] += 1
    return kinds


def is_note_off(m):
    return m.type == "note_off" or (m.type == "note_on" and m.velocity == 0)


def sounding(timed, until):
    """{(channel, note): velocity} of the notes sounding after the messages at or before until."""
    on = {}
    for t, m in timed:
        if t > until:
            break
        if m.type == "note_on" and m.velocity > 0:
            on[(m.channel, m.note)] = m.velocity
        elif is_note_off(m):
            on.pop((m.channel, m.note), None)
    return on


def struck_at(timed, at):
    """How often each (channel, note) is struck at tick at."""
    return collections.Counter((m.channel, m.note) for t, m in timed if t == at and m.type == "note_on" and m.velocity > 0)


def stray_note_offs(timed, start, end):
    """The note-offs from start to end that find their note silent, as (time - start, channel, note)."""
    on, strays = set(), collections.Counter()
    for t, m in timed:
        if t > end:
            break
        if m.type == "note_on" and m.velocity > 0:
            on.add((m.channel, m.note))
        elif is_note_off(m):
            if (m.channel, m.note) not in on and t >= start:
                strays[(t - start, m.channel, m.note)] += 1
            on.discard((m.channel, m.note))
    return strays


def length(midi):
    return max((sum(m.time for m in t) for t in midi.tracks), default=0)


class StateAtTheStart(TempDirTest):
    def cut(self, path, args):
        out = self.path("cut.mid")
        status, _, stderr = run(args + [path, out])
        self.assertEqual(status, 0, stderr)
        self.assertTrue(midicsv_accepts(out)[0])
        return load(out)

    def inner_cuts(self):
        """(name, path, input, start, end) for cuts at four places inside every judged file."""
        for f in judged_files()[::CORPUS_STEP]:
            src = load(f)
            n = length(src)
            for start in sorted({n // 8, n // 3, n // 2, 3 * n // 4} - {0}):
                yield "%s from %d" % (os.path.relpath(f), start), f, src, start, start + n // 4

    def test_chase_carries_every_channels_state_to_the_start(self):
        checked = 0
        for name, f, src, start, end in self.inner_cuts():
            with self.subTest(name):
                cut = self.cut(f, ["-chase", "-from", str(start), "-to", str(end)])
                for i, (before, after) in enumerate(zip(src.tracks, cut.tracks)):
                    want = channel_state(absolute(before), start)
                    self.assertEqual(channel_state(absolute(after), 0), want, "track %d" % (i + 1))
                    # Of what came before the start, one event of each kind is left at most.
                    superseded = chased_kinds(absolute(after), 0) - chased_kinds(absolute(before), start)
                    self.assertLessEqual(max(superseded.values(), default=0), 1, "track %d" % (i + 1))
                    checked += bool(want)
        self.assertGreater(checked, 50 // CORPUS_STEP)

    def test_restrike_sounds_the_notes_held_across_the_start(self):
        checked = 0
        for name, f, src, start, end in self.inner_cuts():
            with self.subTest(name):
                cut = self.cut(f, ["-restrike", "-nofiller", "-from", str(start), "-to", str(end)])
                for i, (before, after) in enumerate(zip(src.tracks, cut.tracks)):
                    timed = absolute(before)
                    reaches_start = bool(timed) and timed[-1][0] >= start  # a track that ended before holds nothing
                    want = sounding(timed, start) if reaches_start else {}
                    self.assertEqual(sounding(absolute(after), 0), want, "track %d" % (i + 1))
                    # Struck again once, and only when still sounding after the events at the start.
                    again = struck_at(absolute(after), 0) - struck_at(timed, start)
                    self.assertLessEqual(set(again), set(want), "track %d" % (i + 1))
                    self.assertLessEqual(max(again.values(), default=0), 1, "track %d" % (i + 1))
                    extra = stray_note_offs(absolute(after), 0, end - start) - stray_note_offs(timed, start, end)
                    self.assertEqual(extra, collections.Counter(), "track %d" % (i + 1))
                    checked += bool(want)
        self.assertGreater(checked, 50 // CORPUS_STEP)


class Selections(TempDirTest):
    def output(self, args, path):
        status, stdout, stderr = run(args + [path, self.path("out.mid")])
        self.assertEqual(status, 0, stderr)
        return self.read("out.mid"), stdout

    def test_exclusions_equal_the_lists_of_the_numbers_left(self):
        names = ["test-all-gm-percussion.mid", "test-multichannel-chords-3.mid", "header-type-01-multi-track.mid"]
        files = [f for f in corpus_files() if os.path.basename(f) in names]
        self.assertEqual(len(files), len(names))
        for f in files:
            n = len(load(f).tracks)
            with self.subTest(os.path.basename(f)):
                drums_left_out = self.output(["-nochns", "10"], f)
                self.assertEqual(drums_left_out, self.output(["-chns", "1-9,11-16"], f))
                self.assertFalse([m for t in load(self.path("out.mid")).tracks for m in t
                                  if getattr(m, "channel", None) == 9])
                if n > 1:
                    self.assertEqual(self.output(["-notrks", "2", "-from", "100"], f),
                                     self.output(["-trks", ",".join(str(k) for k in range(1, n + 1) if k != 2),
                                                  "-from", "100"], f))

    def test_trim_leaves_no_silence_at_either_end(self):
        checked = 0
        for f in judged_files()[::CORPUS_STEP]:
            src = load(f)
            if not any(m.type == "note_on" and m.velocity > 0 for t in src.tracks for m in t):
                continue
            with self.subTest(os.path.relpath(f)):
                self.output(["-trim", "-nofiller"], f)
                cut = load(self.path("out.mid"))
                timed = [(t, m) for tr in cut.tracks for t, m in absolute(tr) if hasattr(m, "channel")]
                first_on = min(t for t, m in timed if m.type == "note_on" and m.velocity > 0)
                offs = [t for t, m in timed if is_note_off(m)]
                self.assertEqual(first_on, 0)
                if offs:
                    self.assertEqual(max(offs), max(t for t, _ in timed))
                checked += 1
        self.assertGreater(checked, 150 // CORPUS_STEP)


class SmallSong(TempDirTest):
    # Volume, a bend range set by a parameter sequence, a bend and a chord held across tick 480.
    SONG = smf(0, 480, track(ev(0, 0xB0, 7, 100), ev(0, 0xB0, 101, 0), ev(0, 0xB0, 100, 0), ev(0, 0xB0, 6, 12),
                             ev(0, 0xC0, 5), ev(0, 0x90, 60, 90), ev(0, 0x90, 64, 80), ev(240, 0xB0, 7, 90),
                             ev(0, 0xE0, 0, 0x50), ev(240, 0x80, 64, 0), ev(480, 0x80, 60, 0), eot()))

    def test_chase_and_restrike_to_the_byte(self):
        song = self.write("song.mid", self.SONG)
        status, stdout, _ = run(["-chase", "-restrike", "-from", "480", song, self.path("cut.mid")])
        self.assertEqual((status, stdout), (0, b"0.500000\n"))
        expected = smf(0, 480, track(ev(0, 0xB0, 101, 0), ev(0, 0xB0, 100, 0), ev(0, 0xB0, 6, 12), ev(0, 0xC0, 5),
                                     ev(0, 0xB0, 7, 90), ev(0, 0xE0, 0, 0x50), ev(0, 0x90, 60, 90),
                                     ev(480, 0x80, 60, 0), eot(0)))  # where the input's end stood
        self.assertEqual(self.read("cut.mid"), expected)
        notes = [m for m in load(self.path("cut.mid")).tracks[0] if m.type in ("note_on", "note_off")]
        self.assertEqual([(m.type, m.note, m.velocity, m.time) for m in notes],
                         [("note_on", 60, 90, 0), ("note_off", 60, 0, 480)])

    def test_a_reset_all_controllers_before_the_start(self):
        # Volume, pan, modulation, sustain, a bend range of 12 through RPN 0 and a fine tuning
        # chosen but never entered, a bend, then a reset-all-controllers and a note.
        song = self.write("reset.mid", smf(0, 480, track(
            ev(0, 0xB0, 7, 100), ev(0, 0xB0, 10, 30), ev(0, 0xB0, 1, 40), ev(0, 0xB0, 64, 127),
            ev(0, 0xB0, 101, 0), ev(0, 0xB0, 100, 0), ev(0, 0xB0, 6, 12), ev(0, 0xB0, 101, 0), ev(0, 0xB0, 100, 1),
            ev(120, 0xE0, 0, 0x50), ev(120, 0xB0, 121, 0), ev(0, 0x90, 60, 90), ev(480, 0x80, 60, 0), eot())))
        status, _, stderr = run(["-chase", "-from", "480", song, self.path("cut.mid")])
        self.assertEqual(status, 0, stderr)
        expected = smf(0, 480, track(ev(0, 0xB0, 7, 100), ev(0, 0xB0, 10, 30), ev(0, 0xB0, 101, 0),
                                     ev(0, 0xB0, 100, 0), ev(0, 0xB0, 6, 12), ev(0, 0xB0, 121, 0),
                                     ev(240, 0x80, 60, 0), eot(0)))  # where the input's end stood
        self.assertEqual(self.read("cut.mid"), expected)
        state = channel_state(absolute(load(self.path("cut.mid")).tracks[0]), 0)
        self.assertEqual(state, channel_state(absolute(load(song).tracks[0]), 480))
        self.assertEqual(state, {0: {7: 100, 10: 30, ("rpn", 0, 0, 6): [12]}})
        self.assertTrue(midicsv_accepts(self.path("cut.mid"))[0])


if __name__ == "__main__":
    unittest.main()
