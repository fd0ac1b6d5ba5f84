"""tracksnip in pipelines: standard input and output, FIFOs, the installed binary and its man page."""
import os
import re
import shutil
import subprocess
import threading
import unittest

from common import BINARY, SOURCE, TempDirTest, run
from smfbuild import eot, ev, smf, sysex, tempo, track

SANITIZED = os.environ.get("TRACKSNIP_SANITIZED", "0") == "1"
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


def piped(args, producer, timeout=5):
    """Runs tracksnip on standard input fed by the producer command through a pipe."""
    source = subprocess.Popen(producer, stdout=subprocess.PIPE)
    try:
        p = subprocess.run([BINARY] + args, stdin=source.stdout, capture_output=True, timeout=timeout)
    finally:
        source.stdout.close()
        source.kill()
        source.wait()
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


class OddInputs(TempDirTest):
    def test_an_endless_input_that_is_no_midi_file_ends_at_once(self):
        zero_error = "Error: expecting MThd\n  in %s, at byte 0\n"
        cases = [
            (lambda: run(["-list", "/dev/zero"], timeout=5), "", zero_error % "/dev/zero"),
            (lambda: run(["/dev/zero", self.path("o.mid")], timeout=5), "", zero_error % "/dev/zero"),
            (lambda: piped(["-list", "-"], ["cat", "/dev/zero"]), "", zero_error % "standard input"),
            (lambda: piped(["-every", "1s", "-", self.path("p-%d.mid")], ["yes"]), "", zero_error % "standard input"),
        ]
        if not SANITIZED:  # (2 GiB through the sanitizers takes a while)
            cases.append((lambda: piped(["-", "-"], ["yes", "MThd"], timeout=60), "",
                          "Error: the input is larger than 2 GiB\n  in standard input, at byte 2147483648\n"))
        for i, (command, out, err) in enumerate(cases):
            with self.subTest(i):
                self.assertEqual(command(), (1, out.encode(), err))
        self.assertEqual(self.leftovers(), [])

    def test_a_short_stream_says_what_the_same_file_says(self):
        for data in (b"", b"MTh", b"MThd\x00\x00\x00\x06\x00", b"RIFF\x04\x00\x00\x00WAVEdata" + b"x" * 100,
                     b"RIFF\x40\x00\x00\x00RMIDdata", SONG[:30]):
            src = self.write("in.mid", data)
            for options in (["-list"], ["-list", "-json"], ["-chns", "1"]):
                with self.subTest(data[:12], options=options):
                    on_file = run(options + [src] + ([] if "-list" in options else [self.path("f.mid")]))
                    on_stream = run(options + ["-"] + ([] if "-list" in options else [self.path("s.mid")]), stdin=data)
                    shown = b"-" if "-json" in options else b"standard input"
                    self.assertEqual(on_stream, (on_file[0], on_file[1].replace(src.encode(), shown),
                                                 on_file[2].replace(src, "standard input")))

    def test_a_piped_song_is_cut_and_listed_as_the_file(self):
        big = smf(0, 480, track(sysex(0, b"\x43" * (17 << 20) + b"\xf7"), ev(10, 0x90, 60, 80), ev(10, 0x80, 60, 0), eot()))
        for song in (SONG, big):  # held in memory for a listing, and past what memory holds
            src = self.write("in.mid", song)
            for options in (["-list"], ["-list", "-json"], ["-list", "-chns", "1"], CUT, ["-every", "480ticks"]):
                with self.subTest(len(song), options=options):
                    out = [self.path("p-%d.mid")] if "-every" in options else [] if "-list" in options else ["-"]
                    status, on_file, err = run(options + [src] + out)
                    self.assertEqual(status, 0, err)
                    written = sorted((n, self.read(n)) for n in os.listdir(self.dir) if n.startswith("p-"))
                    status, on_stream, err = piped(options + ["-"] + out, ["cat", src], timeout=30)
                    self.assertEqual(status, 0, err)
                    shown = on_file.replace(src.encode(), b"-" if "-json" in options else b"standard input")
                    self.assertEqual(on_stream, shown)
                    self.assertEqual(sorted((n, self.read(n)) for n in os.listdir(self.dir) if n.startswith("p-")),
                                     written)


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

    def test_the_manual_and_the_readme_name_every_option(self):
        """--help names every option the command line takes (a unit test holds it to the
        parser's table); the man page and the README name each too."""
        _, out, _ = run(["--help"])
        options = set(re.findall(r"(?:^|(?<=[\s,(]))(--?[a-z][a-z-]*)", out.decode()))
        with open(os.path.join(SOURCE, "man", "tracksnip.1"), encoding="utf-8") as f:
            manual = f.read().replace("\\-", "-")
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        for name, text in (("man page", manual), ("README", readme)):
            missing = sorted(o for o in options if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(o), text))
            self.assertEqual(missing, [], name)


if __name__ == "__main__":
    unittest.main()
