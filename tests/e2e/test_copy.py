"""Whole-file copies of the public corpus: verbatim, replace, and the failures' texts."""
import os
import re
import unittest

from common import TempDirTest, chunks, corpus_files, midicsv_accepts, run

ERROR_LINE = re.compile(r"^Error: (premature EOF|expecting MTrk|expecting MThd|unexpected byte: 0x[0-9a-f]{2}"
                        r"|unexpected running status)$")
WHERE_LINE = re.compile(r"^  in (?P<file>.+?)(, track (?P<track>\d+))?, at byte (?P<offset>\d+)$")


class VerbatimCorpus(TempDirTest):
    def test_every_file_is_copied_unchanged_or_refused_with_one_error(self):
        files = corpus_files()
        self.assertGreater(len(files), 300)
        copied = 0
        for f in files:
            with self.subTest(os.path.relpath(f)):
                out = self.path("out.mid")
                status, stdout, stderr = run([f, out])
                with open(f, "rb") as src:
                    original = src.read()
                if status == 0:
                    copied += 1
                    self.assertEqual(stdout, b"0.000000\n")
                    with open(out, "rb") as o:
                        written = o.read()
                    self.assertEqual(written[:8], b"MThd\0\0\0\x06")
                    self.assertEqual(chunks(written)[1:], chunks(original)[1:1 + len(chunks(written)) - 1])
                    if original[:4] == b"MThd" and len(original) > 14:
                        self.assertEqual(written[8:14], original[8:14])
                        ok, _ = midicsv_accepts(out)
                        self.assertTrue(ok, "midicsv refused the copy")
                    os.remove(out)
                else:
                    # One error line, and one that says where: the file, the track and the byte.
                    self.assertEqual(status, 1)
                    self.assertEqual(len(stderr.splitlines()), 2, stderr)
                    self.assertRegex(stderr.splitlines()[0], ERROR_LINE)
                    where = WHERE_LINE.match(stderr.splitlines()[1])
                    self.assertIsNotNone(where, stderr)
                    self.assertEqual(where["file"], f)
                    self.assertLessEqual(int(where["offset"]), len(original))
                    self.assertFalse(os.path.exists(out))
                self.assertEqual(self.leftovers(), [])
        self.assertGreater(copied, 250)

    def test_many_tracks_are_all_copied(self):
        f = [p for p in corpus_files() if p.endswith("empty-65535-tracks.mid")][0]
        out = self.path("out.mid")
        status, _, _ = run([f, out])
        self.assertEqual(status, 0)
        with open(f, "rb") as a, open(out, "rb") as b:
            self.assertEqual(a.read(), b.read())


class Replace(TempDirTest):
    def test_replace_patches_one_byte_of_a_real_file(self):
        f = [p for p in corpus_files() if p.endswith("test-multichannel-chords-1.mid")][0]
        with open(f, "rb") as src:
            original = src.read()
        out = self.path("out.mid")
        status, stdout, _ = run(["-replace", "0,0,144", f, out])
        self.assertEqual(status, 0)
        self.assertEqual(stdout, b"0.000000\n")
        written = self.read("out.mid")
        diff = [i for i in range(len(original)) if original[i] != written[i]]
        self.assertEqual(diff, [22] if original[22] != 0x90 else [])
        self.assertEqual(written[22], 0x90)


if __name__ == "__main__":
    unittest.main()
