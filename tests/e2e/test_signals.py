"""Signals: a run ended by SIGTERM at any moment, in a split or a cut, on one thread or several,
leaves no temporary file behind; a signal the program was started with ignored (as nohup leaves
SIGHUP) stays ignored, and the run ends as an undisturbed one does."""
import os
import random
import signal
import subprocess
import time
import unittest

from common import BINARY, TempDirTest
from smfbuild import eot, ev, smf, tempo, track

NOTES = b"".join(ev(10, 0x90 | (i % 16), 40 + i % 40, 80) + ev(10, 0x80 | (i % 16), 40 + i % 40, 0)
                 for i in range(60000))


def song(tracks):
    """A tempo track and tracks of notes, 480 KB each."""
    return smf(1, 480, track(tempo(0, 500000), eot()), *[track(NOTES, eot())] * tracks)


THREADED = dict(os.environ, TRACKSNIP_THREADS_FROM="0")
# Under the sanitizers runs last several times as long: a quarter of the tracks keeps the test short.
SIZE = 1 if os.environ.get("TRACKSNIP_SANITIZED", "0") == "1" else 4


class Signals(TempDirTest):
    def setUp(self):
        super().setUp()
        self.src = self.write("song.mid", song(2 * SIZE))

    def runs(self):
        """(arguments, environment) of the runs that are interrupted: many pieces of a split, and
        filtered cuts of a file ten times as large, each on one thread and on several."""
        ten_times = self.write("ten.mid", song(20 * SIZE))
        split = ["-every", "1s", self.src, self.path("p-%04d.mid")]
        cut = ["-chns", "1,2,3", "-chase", "-from", "1000", ten_times, self.path("out.mid")]
        return [(split, None), (split, THREADED), (cut, None), (cut, THREADED)]

    def temporary_files(self):
        return [n for n in os.listdir(self.dir) if ".tracksnip-" in n]

    def test_sigterm_at_any_moment_leaves_no_temporary_file(self):
        rng = random.Random(29)
        for args, env in self.runs():
            start = time.monotonic()
            subprocess.run([BINARY] + args, env=env, check=True, capture_output=True)
            lasts = time.monotonic() - start
            for attempt in range(25):
                with self.subTest(args[0], threads=env is not None, attempt=attempt):
                    p = subprocess.Popen([BINARY] + args, env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                    time.sleep(rng.uniform(0, lasts))
                    p.send_signal(signal.SIGTERM)
                    self.assertIn(p.wait(timeout=30), (0, -signal.SIGTERM))
                    self.assertEqual(self.temporary_files(), [])

    def test_a_signal_ignored_from_the_start_stays_ignored(self):
        args, env = self.runs()[1]
        undisturbed = subprocess.run([BINARY] + args, env=env, capture_output=True)
        self.assertEqual(undisturbed.returncode, 0)
        for sig in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
            with self.subTest(sig.name):
                ignore = lambda: signal.signal(sig, signal.SIG_IGN)  # noqa: E731
                p = subprocess.Popen([BINARY] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=ignore)
                for _ in range(5):
                    time.sleep(0.01)
                    p.send_signal(sig)
                out, err = p.communicate(timeout=30)
                self.assertEqual((p.returncode, out, err), (0, undisturbed.stdout, undisturbed.stderr))
                self.assertEqual(self.temporary_files(), [])


if __name__ == "__main__":
    unittest.main()
