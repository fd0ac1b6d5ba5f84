"""Tracks read on threads give what one reading gives. TRACKSNIP_THREADS_FROM=0 sends every file of
several tracks the threaded way (the listing's rows, the survey of a cut whose bounds need the
file's length or markers, the split's tracks); each run then gives the same status, standard
output, standard error and bytes as the run with the default limits, which reads these small files
in one reading: on every corpus file, corrupt ones included, and on built files whose chunk
headers mislead the threads. mido judges the pieces of a built song."""
import os
import subprocess
import unittest

from common import BINARY, TempDirTest, corpus_files, load
from smfbuild import eot, ev, meta, smf, tempo, track

# Under the sanitizers every process start costs much more: every fourth corpus file only.
CORPUS_STEP = 4 if os.environ.get("TRACKSNIP_SANITIZED", "0") == "1" else 1

RUNS = [
    ("listing", ["-list"]),
    ("listing as JSON", ["-list", "-json"]),
    ("pieces", ["-every", "1bars"]),
    ("pieces of some channels", ["-every", "1000ticks", "-chns", "1,3", "-chase"]),
    ("cut to a marker", ["-frombar", "2", "-tomarker", "y"]),
]


def song_with(second_track):
    """A song of four tracks whose second one is given (a chunk's bytes, header included); the
    last track is the longest, and its marker the latest."""
    head = smf(1, 480, track(tempo(0, 500000), meta(0, 0x06, b"x"), eot()))
    third = track(ev(0, 0x90, 60, 90), ev(3000, 0x80, 60, 0), meta(0, 0x06, b"x"), eot())
    last = track(ev(0, 0x92, 64, 90), ev(9000, 0x82, 64, 0), meta(0, 0x06, b"y"), eot())
    return head[:10] + b"\x00\x04" + head[12:] + second_track + third + last


class Threads(TempDirTest):
    def outcome(self, source, options, forced):
        """The status, messages and written bytes of one run into a fresh folder."""
        out = os.path.join(self.dir, "forced" if forced else "default")
        os.mkdir(out)
        env = dict(os.environ, TRACKSNIP_THREADS_FROM="0") if forced else \
            {k: v for k, v in os.environ.items() if k != "TRACKSNIP_THREADS_FROM"}
        target = [] if "-list" in options else [os.path.join(out, "p-%03d.mid" if "-every" in options else "out.mid")]
        p = subprocess.run([BINARY] + options + [source] + target, env=env, capture_output=True, timeout=60)
        files = {}
        for name in sorted(os.listdir(out)):
            with open(os.path.join(out, name), "rb") as f:
                files[name] = f.read()
        text = (p.stdout + p.stderr).replace(out.encode(), b"OUT")
        return p.returncode, text, files

    def check(self, source, name, options):
        default = self.outcome(source, options, False)
        forced = self.outcome(source, options, True)
        self.assertEqual(forced, default, "%s %s" % (name, os.path.basename(source)))
        return forced

    def clean(self):
        for sub in ("forced", "default"):
            path = os.path.join(self.dir, sub)
            if os.path.isdir(path):
                for name in os.listdir(path):
                    os.remove(os.path.join(path, name))
                os.rmdir(path)

    def test_every_corpus_file_as_one_reading(self):
        for source in corpus_files()[::CORPUS_STEP]:
            for name, options in RUNS:
                with self.subTest(os.path.basename(source), run=name):
                    self.check(source, name, options)
                self.clean()

    def test_chunk_headers_that_mislead_the_threads(self):
        notes = track(ev(0, 0x91, 62, 80), ev(5000, 0x81, 62, 0), meta(0, 0x06, b"x"), eot())
        fake = meta(0, 0x01, b"MTrk\x00\x00\x00\x04\x00\xff\x2f\x00")  # a text holding a chunk's header
        swallowing = b"MTrk" + (4).to_bytes(4, "big") + fake  # its chunk ends before the text's data
        cases = {
            "whole": song_with(notes),
            "a status byte no event begins with": song_with(notes[:-4] + b"\x00\xf4" + notes[-4:]),
            "an event past its chunk's end": song_with(notes[:4] + (len(notes) - 10).to_bytes(4, "big") + notes[8:]),
            "a text that holds a chunk header": song_with(swallowing),
            "no track chunk": song_with(b"MTrx" + notes[4:]),
            "declared longer than the file": song_with(notes)[:-3],
        }
        for case, data in cases.items():
            source = self.write("in.mid", data)
            for name, options in RUNS:
                with self.subTest(case, run=name):
                    status, _, files = self.check(source, name, options)
                    if case == "whole" and name == "pieces":
                        self.assertEqual(status, 0)
                        notes_in = [sum(m.type == "note_on" and m.velocity > 0 for m in load(os.path.join(
                            self.dir, "forced", n))) for n in files]
                        self.assertEqual(sum(notes_in), sum(m.type == "note_on" and m.velocity > 0 for m in load(source)))
                self.clean()


if __name__ == "__main__":
    unittest.main()
