"""Texts from the file in the program's messages: marker names and RIFF chunk tags reach the
terminal with their printable characters as they are, every other byte as \\xNN, and at most 60
characters of them, then "…"; file names are shown the same way, whole."""
import os
import unittest

from common import TempDirTest, run
from smfbuild import eot, ev, meta, smf, track

LONG = b"M" * (1 << 20)
CONTROLS = b"a\x1b[2J\x07\x00b"      # ESC, BEL and NUL between printable characters
ODD_BYTES = b"\xffcaf\xc3\xa9\xc2\x85"  # a byte outside UTF-8, an accented letter, a C1 control in UTF-8
SHOWN = {LONG: "M" * 60 + "\u2026", CONTROLS: r"a\x1b[2J\x07\x00b", ODD_BYTES: r"\xffcaf" + "\u00e9" + r"\xc2\x85"}


def marked_song(*names):
    markers = [meta(480 if i else 0, 0x06, name) for i, name in enumerate(names)]
    return smf(1, 480, track(*markers, eot(480)), track(ev(0, 0x90, 60, 90), ev(2000, 0x80, 60, 0), eot()))


def le32(n):
    return n.to_bytes(4, "little")


def riff_with_chunk_after_data(tag, claimed, present):
    """A RIFF MIDI file whose chunk after the data chunk claims `claimed` bytes of which
    `present` follow, within the form."""
    inner = smf(0, 480, track(eot()))
    chunks = b"data" + le32(len(inner)) + inner + tag + le32(claimed) + b"x" * present
    return b"RIFF" + le32(4 + len(chunks)) + b"RMID" + chunks


class ShownTexts(TempDirTest):
    def test_marker_names_in_messages(self):
        song = self.write("song.mid", marked_song(CONTROLS, ODD_BYTES, LONG))
        listed = '"%s", "%s", "%s"' % (SHOWN[CONTROLS], SHOWN[ODD_BYTES], SHOWN[LONG])
        cases = [
            (["-frommarker", "x", song, self.path("o.mid")], 1, "",
             'Error: no marker "x" in the file (markers: %s)\n' % listed),
            (["-tomarker", "\x1bq\x7f", song, self.path("o.mid")], 1, "",
             'Error: no marker "\\x1bq\\x7f" in the file (markers: %s)\n' % listed),
            (["-every", "marker", song, self.path("p-%02d.mid")], 0,
             "%s 0.500000 %s\n%s 0.500000 %s\n%s 1.083333 %s\n" % (
                 self.path("p-01.mid"), SHOWN[CONTROLS], self.path("p-02.mid"), SHOWN[ODD_BYTES],
                 self.path("p-03.mid"), SHOWN[LONG]),
             "warning: piece 2 holds no note\nwarning: piece 3 holds no note\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args[:2]):
                self.assertEqual(run(args), (status, out.encode(), err))

    def test_riff_chunk_tags_in_messages(self):
        cases = [
            (b"\x00\x01\x00`", 100, 10, r"RIFF chunk \x00\x01\x00` runs past the end of the file", 46),
            (b"\x1b[2J", 3, 3, r"RIFF chunk \x1b[2J lacks its pad byte", 57),
            (b"\xff\xfe\xc3\xa9", 50, 0, r"RIFF chunk \xff\xfe" + "\u00e9" + " runs past the end of the file", 46),
        ]
        for tag, claimed, present, text, at in cases:
            with self.subTest(tag):
                src = self.write("in.mid", riff_with_chunk_after_data(tag, claimed, present))
                self.assertEqual(run([src, self.path("o.mid")]),
                                 (1, b"", "Error: %s\n  in %s, at byte %d\n" % (text, src, at)))

    def test_file_names_in_messages(self):
        name = "a\x1b[2J\x07-" + "n" * 70 + ".mid"
        shown = "a\\x1b[2J\\x07-" + "n" * 70 + ".mid"
        self.assertEqual(run([self.path(name), self.path("o.mid")]),
                         (1, b"", "cannot open input file %s: No such file or directory\n" % self.path(shown)))
        os.makedirs(self.path("songs"))
        with open(self.path(os.path.join("songs", name)), "wb") as f:
            f.write(b"MThd\0\0\0\6\0\1\0\1\0\x60MTrk\0\0\0\4\0\x90\x3c")
        status, _, err = run(["-outdir", self.path("out"), self.path("songs")])
        where = self.path(os.path.join("songs", shown))
        self.assertEqual((status, err.splitlines()[:2]),
                         (1, ["%s: Error: premature EOF" % where, "%s:   in %s, track 1, at byte 25" % (where, where)]))


if __name__ == "__main__":
    unittest.main()
