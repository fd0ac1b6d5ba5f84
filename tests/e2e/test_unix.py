"""tracksnip in pipelines: standard input and output, FIFOs, the installed binary and its man page."""
import os
import shutil
import subprocess
import threading
import unittest

from common import BINARY, SOURCE, TempDirTest, run
from smfbuild import eot, ev, smf, tempo, track

# Tempo changes in the first track: a seconds cut must read them and then the first track again.
SONG = smf(1, 480,
           track(tempo(0, 400000), tempo(960, 800000), tempo(960, 300000), eot(1000)),
           track(*[ev(0 if i else 0, 0x90, 60 + i, 80) for i in range(1)],
                 *[e for i in range(20) for e in (ev(240, 0x80, 60 + i, 0), ev(0, 0x90, 61 + i, 80))],
                 ev(240, 0x80, 81, 0), eot()),
           track(ev(0, 0xC9, 0), *[ev(120, 0x99, 36, 100) for _ in range(30)], eot()))
CUT = ["-fromsec", "0.9", "-tosec", "2.2"]


class Pipes(TempDirTest):
    def on_file(self):
        song = self.write("song.mid", SONG)
        status, out, err = run(CUT + [song, self.path("file.out")])
        self.assertEqual(status, 0, err)
        return self.read("file.out"), out

    def test_standard_input_and_output(self):
        expected, duration = self.on_file()
        status, out, err = run(CUT + ["-", "-"], stdin=SONG)
        self.assertEqual(status, 0, err)
        self.assertEqual(out, expected)          # the MIDI stream alone on standard output
        self.assertEqual(err.encode(), duration)  # the duration line on the error stream

    def test_standard_input_read_on_from_where_it_stands(self):
        # A file whose MIDI data follow a prefix that an earlier reader took from standard input;
        # long enough that the reading refills its window and returns to the first track.
        long_track = track(*[e for i in range(40000) for e in (ev(10, 0x90, 60, 80), ev(10, 0x80, 60, 0))], eot())
        song = smf(1, 480, track(tempo(0, 500000), eot()), long_track, long_track)
        plain = self.write("plain.mid", song)
        prefixed = self.write("prefixed.mid", b"PREFIX" + song)
        for options in ([], ["-from", "300000"]):
            status, _, err = run(options + [plain, self.path("plain.out")])
            self.assertEqual(status, 0, err)
            with open(prefixed, "rb") as given:
                given.seek(6)
                p = subprocess.run([BINARY] + options + ["-", self.path("stdin.out")], stdin=given,
                                   capture_output=True, timeout=30)
            self.assertEqual(p.returncode, 0, p.stderr.decode())
            self.assertEqual(self.read("stdin.out"), self.read("plain.out"), options)

    def test_fifo_input(self):
        expected, duration = self.on_file()
        fifo = self.path("in.fifo")
        os.mkfifo(fifo)

        def feed():
            with open(fifo, "wb") as f:
                f.write(SONG)
        writer = threading.Thread(target=feed)
        writer.start()
        status, out, err = run(CUT + [fifo, self.path("fifo.out")])
        writer.join()
        self.assertEqual(status, 0, err)
        self.assertEqual(out, duration)
        self.assertEqual(self.read("fifo.out"), expected)

    def test_a_file_named_dash(self):
        self.write("-", SONG)
        p = subprocess.run([BINARY, "./-", "out.mid"], cwd=self.dir, capture_output=True)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(self.read("out.mid")[14:], SONG[14:])

    def test_failure_on_standard_output_prints_nothing_there(self):
        status, out, err = run(["-from", "1", "-", "-"], stdin=SONG[:40])
        self.assertEqual((status, out, err), (1, b"", "Error: premature EOF\n  in standard input, track 1, at byte 40\n"))


class Installed(TempDirTest):
    def test_install_and_man_page(self):
        build = os.environ.get("TRACKSNIP_BUILD", os.path.join(SOURCE, "build"))
        prefix = self.path("prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
        binary = os.path.join(prefix, "bin", "tracksnip")
        page = os.path.join(prefix, "share", "man", "man1", "tracksnip.1")
        self.assertEqual(subprocess.run([binary, "-ver"], capture_output=True).stdout,
                         b"1.10 September 22 2006\n")
        self.assertTrue(os.path.exists(page))
        checker = (["man", "--warnings", "-l", page] if shutil.which("man")
                   else ["groff", "-ww", "-man", "-Tutf8", page])
        p = subprocess.run(checker, capture_output=True, env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual(p.returncode, 0)
        self.assertEqual(p.stderr, b"")
        self.assertIn(b"EXIT STATUS", p.stdout)


if __name__ == "__main__":
    unittest.main()
