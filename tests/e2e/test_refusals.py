"""The options' mistakes that the Python module refuses alike (refusals.py): each ends the run
with its one line, status 1, and nothing written."""
import os

from common import TempDirTest, run
from refusals import REFUSALS, SONG


class Refusals(TempDirTest):
    def test_each_mistake_is_refused_with_its_message(self):
        song = self.write("song.mid", SONG)
        for args, _, message in REFUSALS:
            with self.subTest(args=args):
                out = self.path("p-%d.mid" if "-every" in args else "out.mid")
                self.assertEqual(run(args + [song, out]), (1, b"", "Error: " + message + "\n"))
                self.assertEqual(os.listdir(self.dir), ["song.mid"])
