"""The command line's texts and statuses, and the output file's safety: a failed run never
touches the output path, a complete one replaces it in one step."""
import os
import stat
import subprocess
import unittest

from common import BINARY, TempDirTest, run
from smfbuild import eot, ev, smf, track

SONG = smf(1, 480, track(ev(0, 0x90, 60, 64), ev(480, 0x80, 60, 64), eot()),
           track(ev(0, 0x91, 64, 64), ev(960, 0x81, 64, 64), eot()))
BROKEN = smf(0, 480, track(ev(0, 0x90, 60)))  # ends inside an event


class Texts(TempDirTest):
    def test_version_and_usage(self):
        self.assertEqual(run(["-ver"]), (0, b"1.10 September 22 2006\n", ""))
        status, out, err = run([])  # too few arguments: the reason, then the usage, as an error
        self.assertEqual((status, out), (1, b""))
        reason = "Error: give an input and an output file\n"
        self.assertTrue(err.startswith(reason + "tracksnip version 1.10 September 22 2006\n\n"))
        self.assertIn("-tobeat %f\n-replace trk,loc,val\n-list  list what the file (or the cut) holds\n", err)
        self.assertTrue(err.endswith("-nofiller  no filler note pair\n"
                                     "-every LEN  split into pieces of LEN (10s, 8bars, 16beats, 1920ticks)\n"))
        usage = err[len(reason):].encode()
        self.assertEqual(run(["-h", "a", "b"]), (1, usage, ""))
        self.assertEqual(run(["song.mid"]), (1, b"", err))
        status, helped, errors = run(["--help"])  # asked for: the whole help
        self.assertEqual((status, errors), (0, ""))
        self.assertTrue(helped.startswith(b"tracksnip: ") and b"\nexamples:\n" in helped)
        self.assertEqual(run(["--version"])[:2], (0, b"1.10 September 22 2006\n"))

    def test_messages_say_what_to_do(self):
        """Each mistake gets its one line (and the usage where the files are missing), status 1,
        and nothing is written."""
        song = self.write("song.mid", SONG)
        missing, out, pieces = self.path("nonexist.mid"), self.path("out.mid"), self.path("p-%d.mid")
        cases = [
            (["-chns", "10", song], "Error: -chns needs a value, or the output file is missing (the last two "
                                    "arguments are the input and the output)\n"),
            (["-fromsecs", "3", song, out], "Error: unknown option -fromsecs (did you mean -fromsec?)\n"),
            (["-every", "8bar", "-from", "1", "-fromsec", "1", song, pieces],
             "Error: give one start bound, not both -from and -fromsec\n"),
            ([missing, out], "cannot open input file %s: No such file or directory\n" % missing),
            (["-replace", "0,0,999", song, out], "Error: -replace needs a byte value from 0 to 255, not 999\n"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args), (1, b"", err))
                self.assertEqual(sorted(os.listdir(self.dir)), ["song.mid"])
        status, stdout, err = run([song])
        self.assertEqual((status, stdout), (1, b""))
        self.assertTrue(err.startswith("Error: give an input and an output file\ntracksnip version "))

    def test_missing_or_unreadable_input(self):
        out = self.path("out.mid")
        for name, why in [(self.path("nothing.mid"), "No such file or directory"), (self.dir, "Is a directory")]:
            status, stdout, stderr = run([name, out])
            self.assertEqual((status, stdout, stderr), (1, b"", "cannot open input file %s: %s\n" % (name, why)))
            self.assertFalse(os.path.exists(out))

    def test_output_that_cannot_be_opened(self):
        song = self.write("song.mid", SONG)
        for out, why in [(self.dir, "Is a directory"), (self.path("no/such/dir/out.mid"), "No such file or directory")]:
            status, stdout, stderr = run([song, out])
            self.assertEqual((status, stdout, stderr), (2, b"", "cannot open out file %s: %s\n" % (out, why)))

    def test_write_errors_are_reported(self):
        song = self.write("song.mid", SONG)
        status, stdout, stderr = run([song, "/dev/full"])
        self.assertEqual((status, stdout, stderr), (1, b"", "Error: cannot write /dev/full: No space left on device\n"))

    def test_replace_needs_three_integers_before_any_file_is_opened(self):
        out = self.path("out.mid")
        status, _, stderr = run(["-replace", "1,2", self.path("nothing.mid"), out])
        self.assertEqual((status, stderr), (1, "Error: -replace needs trk,loc,val\n"))


class SafeOutput(TempDirTest):
    def test_failed_run_keeps_an_existing_output(self):
        broken = self.write("broken.mid", BROKEN)
        out = self.write("out.mid", b"precious")
        status, _, stderr = run(["-from", "1", broken, out])
        self.assertEqual((status, stderr), (1, "Error: premature EOF\n  in %s, track 1, at byte %d\n" % (broken, len(BROKEN))))
        self.assertEqual(self.read("out.mid"), b"precious")
        self.assertEqual(sorted(os.listdir(self.dir)), ["broken.mid", "out.mid"])

    def test_failed_replace_keeps_the_output(self):
        song = self.write("song.mid", SONG)
        self.write("out.mid", b"precious")
        status, _, stderr = run(["-replace", "1,999,0", song, self.path("out.mid")])
        self.assertEqual((status, stderr), (1, "Error: track 1 has 13 bytes; location 999 is past its end\n"))
        self.assertEqual(self.read("out.mid"), b"precious")
        self.assertEqual(self.leftovers(), [])

    def test_input_may_be_the_output(self):
        song = self.write("song.mid", SONG)
        status, stdout, _ = run(["-from", "0", "-to", "480", song, song])
        self.assertEqual(status, 0)
        self.assertNotEqual(self.read("song.mid"), SONG)
        self.assertEqual(self.leftovers(), [])

    def test_symlink_is_followed(self):
        song = self.write("song.mid", SONG)
        target = self.write("target.mid", b"old")
        os.symlink("target.mid", self.path("link.mid"))
        self.assertEqual(run([song, self.path("link.mid")])[0], 0)
        self.assertTrue(os.path.islink(self.path("link.mid")))
        self.assertEqual(self.read("target.mid"), SONG)
        self.assertTrue(os.path.exists(target))

    def test_permissions(self):
        song = self.write("song.mid", SONG)
        existing = self.write("existing.mid", b"old")
        os.chmod(existing, 0o640)
        self.assertEqual(run([song, existing])[0], 0)
        self.assertEqual(stat.S_IMODE(os.stat(existing).st_mode), 0o640)
        fresh = self.path("fresh.mid")
        p = subprocess.run([BINARY, song, fresh], capture_output=True, preexec_fn=lambda: os.umask(0o027))
        self.assertEqual(p.returncode, 0)
        self.assertEqual(stat.S_IMODE(os.stat(fresh).st_mode), 0o640)

    def test_devices_are_written_directly(self):
        song = self.write("song.mid", SONG)
        self.assertEqual(run([song, "/dev/null"])[:2], (0, b"0.000000\n"))


if __name__ == "__main__":
    unittest.main()
