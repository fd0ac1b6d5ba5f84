"""Many inputs in one run: a folder tree cut into -outdir (outputs, report, summary, status), the
refusals before anything is read, -files-from, -every, the catalog of -list -json, and Ctrl-C."""
import json
import os
import pty
import shutil
import signal
import subprocess
import time

from common import BINARY, TempDirTest, corpus_files, midicsv_accepts, run
from smfbuild import eot, ev, smf, tempo, track

SONG = smf(1, 96, track(tempo(0, 500000), eot()),
           track(ev(0, 0x99, 36, 100), ev(96, 0x89, 36, 0), ev(0, 0x90, 60, 90), ev(192, 0x80, 60, 0), eot()))


def report_lines(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def summary(err):
    return err.rstrip("\n").split("\n")[-1]


class Collection(TempDirTest):
    """A tree of good, damaged and non-MIDI files, and the files the search must pass over."""

    def make_tree(self):
        good = [f for f in corpus_files() if "jazz-soft" in f][:6]
        os.makedirs(self.path("songs/deep/er"))
        layout = {"songs/a.mid": SONG, "songs/deep/B.MID": SONG, "songs/deep/er/c.Kar": SONG,
                  "songs/deep/damaged.midi": SONG[:40], "songs/not-midi.smf": b"plain text, no MIDI\n",
                  "songs/notes.txt": b"not an input", "songs/deep/song.mid.bak": SONG}
        for k, f in enumerate(good):
            with open(f, "rb") as src:
                layout["songs/corpus/%d-%s" % (k, os.path.basename(f))] = src.read()
        for name, data in layout.items():
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            self.write(name, data)
        return sorted(n for n in layout if n.lower().endswith((".mid", ".midi", ".kar", ".smf", ".rmi")))

    def single(self, args, name):
        """The single run's outcome for one input: (status, output bytes or None, stderr)."""
        out = self.path("single.out")
        if os.path.exists(out):
            os.unlink(out)
        status, _, err = run(args + [self.path(name), out])
        return status, (self.read("single.out") if status == 0 else None), err

    def test_a_tree_into_a_folder(self):
        inputs = self.make_tree()
        os.chdir(self.dir)
        args = ["-chns", "10,1"]
        results = {}
        for jobs in ("1", "4"):
            out, report = "out-" + jobs, "report-%s.jsonl" % jobs
            p = subprocess.run([BINARY] + args + ["-j", jobs, "-report", report, "-outdir", out, "songs"],
                               capture_output=True, timeout=60)
            err = p.stderr.decode()
            self.assertEqual(p.returncode, 1, err)  # some failed, the others written
            self.assertNotIn("\r", err)  # no progress line off a terminal
            lines = report_lines(report)
            self.assertEqual([r["input"] for r in lines], inputs)  # every input, in input order
            written = [r for r in lines if r["status"] == "written"]
            failed = [r for r in lines if r["status"] == "failed"]
            warned = [r for r in written if r["warnings"]]
            self.assertEqual(summary(err), "%d files: %d written, %d failed%s" % (
                len(lines), len(written), len(failed), ", %d warned" % len(warned) if warned else ""))
            # Each input's own lines come whole, after its path.
            for line in err.rstrip("\n").split("\n")[:-1]:
                self.assertTrue(any(line.startswith(i + ": ") for i in inputs), line)
            for r in lines:
                status, data, single_err = self.single(args, r["input"])
                self.assertEqual(r["output"], os.path.join(out, os.path.relpath(r["input"], "songs")))
                self.assertEqual(r["status"] == "written", status == 0, r)
                if status == 0:
                    with open(r["output"], "rb") as f:
                        self.assertEqual(f.read(), data, r)  # byte for byte the single cut
                    self.assertTrue(midicsv_accepts(r["output"])[0], r)
                    self.assertIsNone(r["error"])
                    self.assertIsInstance(r["seconds"], (int, float))
                else:
                    self.assertFalse(os.path.exists(r["output"]), r)  # no output for a failed input
                    self.assertIsNone(r["seconds"])
                    self.assertIn("Error: " + r["error"]["message"], single_err)
                    self.assertEqual(set(r["error"]), {"message", "track", "offset"})
            self.assertLessEqual({"songs/deep/damaged.midi", "songs/not-midi.smf"}, {r["input"] for r in failed})
            on_disk = sorted(os.path.relpath(os.path.join(d, f), out) for d, _, fs in os.walk(out) for f in fs)
            self.assertEqual(on_disk, sorted(os.path.relpath(r["output"], out) for r in written))
            results[jobs] = [{k: v for k, v in r.items() if k != "output"} for r in lines]
        self.assertEqual(results["1"], results["4"])  # the same whatever the threads

    def test_refused_before_anything_is_read(self):
        os.makedirs(self.path("a"))
        os.makedirs(self.path("b"))
        self.write("a/x.mid", SONG)
        self.write("b/x.mid", SONG)
        self.write("plain", b"a file")
        cases = [
            # two inputs with one output
            (["-outdir", self.path("o"), self.path("a/x.mid"), self.path("b/x.mid")], 1,
             "Error: two inputs would write %s: %s and %s" % (self.path("o/x.mid"), self.path("a/x.mid"),
                                                               self.path("b/x.mid"))),
            # an output that is an input
            (["-outdir", self.path("a"), self.path("a")], 1,
             "Error: the output %s would replace an input" % self.path("a/x.mid")),
            # standard input among many inputs
            (["-outdir", self.path("o"), "-"], 1, "Error: standard input cannot be one of many inputs"),
            # the output folder cannot be made
            (["-outdir", self.path("plain/o"), self.path("a")], 2, "Error: cannot make the output folder"),
            (["-outdir", self.path("o")], 1, "Error: no input"),
            (["-j", "0", "-outdir", self.path("o"), self.path("a")], 1, "Error: -j needs the number of files"),
            (["-j", "2", self.path("a/x.mid"), self.path("o.mid")], 1, "Error: -j goes with many inputs"),
            (["-list", self.path("a"), self.path("b")], 1, "Error: many inputs are listed as JSON"),
        ]
        for args, status, message in cases:
            code, out, err = run(args)
            self.assertEqual(code, status, (args, err))
            self.assertTrue(err.startswith(message), (args, err))
            self.assertFalse(os.path.exists(self.path("o")), args)  # nothing made, nothing written

    def test_output_folder_inside_the_input_folder(self):
        self.make_tree()
        inside = self.path("songs/cuts")
        for _ in range(2):  # the second run finds the first one's outputs in the tree, and passes them over
            status, _, err = run(["-report", self.path("r.jsonl"), "-outdir", inside, self.path("songs")])
            self.assertEqual(status, 1, err)
            inputs = [r["input"] for r in report_lines(self.path("r.jsonl"))]
            self.assertFalse([i for i in inputs if i.startswith(inside)], inputs)
        self.assertFalse(os.path.exists(os.path.join(inside, "cuts")))

    def test_files_from_standard_input(self):
        self.make_tree()
        os.chdir(self.dir)
        listed = b"songs/deep\n\nsongs/a.mid\n"  # a folder and a file, an empty line passed over
        p = subprocess.run([BINARY, "-files-from", "-", "-report", "r.jsonl", "-outdir", "o", "songs/deep/er/c.Kar"],
                           input=listed, capture_output=True, timeout=30)
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertEqual([(r["input"], r["output"], r["status"]) for r in report_lines("r.jsonl")], [
            ("songs/deep/er/c.Kar", "o/c.Kar", "written"),  # the named inputs first, then the listed
            ("songs/deep/B.MID", "o/B.MID", "written"),
            ("songs/deep/damaged.midi", "o/damaged.midi", "failed"),
            ("songs/deep/er/c.Kar", "o/er/c.Kar", "written"),
            ("songs/a.mid", "o/a.mid", "written")])
        self.assertEqual(summary(p.stderr.decode()), "5 files: 4 written, 1 failed")

    def test_every_with_outdir(self):
        self.make_tree()
        os.chdir(self.dir)
        status, _, err = run(["-every", "1s", "-report", "r.jsonl", "-outdir", "o", "songs/deep", "songs/a.mid"])
        self.assertEqual(status, 1, err)
        lines = report_lines("r.jsonl")
        self.assertEqual([r["output"] for r in lines], ["o/B-%03d.mid", "o/damaged-%03d.mid", "o/er/c-%03d.mid",
                                                        "o/a-%03d.mid"])
        for r in lines:
            if r["status"] != "written":
                continue
            os.makedirs("single", exist_ok=True)
            stem = os.path.basename(r["output"])
            code, _, single_err = run(["-every", "1s", r["input"], os.path.join("single", stem)])
            self.assertEqual(code, 0, single_err)
            pieces = sorted(os.listdir("single"))
            self.assertEqual(len(pieces), 2)  # the song is two seconds long
            for piece in pieces:
                with open(os.path.join("single", piece), "rb") as a, \
                        open(os.path.join(os.path.dirname(r["output"]), piece), "rb") as b:
                    self.assertEqual(a.read(), b.read(), piece)
            shutil.rmtree("single")

    def test_every_names_pieces_of_a_name_with_a_percent_sign(self):
        os.makedirs(self.path("in/100%"))
        with open(self.path("in/100%/50%d.mid"), "wb") as f:
            f.write(SONG)
        status, _, err = run(["-every", "1s", "-outdir", self.path("o"), self.path("in")])
        self.assertEqual(status, 0, err)
        self.assertEqual(sorted(os.listdir(self.path("o/100%"))), ["50%d-001.mid", "50%d-002.mid"])

    def test_catalog(self):
        inputs = self.make_tree()
        os.chdir(self.dir)
        for options in ([], ["-chns", "10"]):
            p = subprocess.run([BINARY, "-list", "-json"] + options + ["songs"], capture_output=True, timeout=60)
            lines = p.stdout.decode().split("\n")
            self.assertEqual(lines[-1], "")
            listed = [json.loads(line) for line in lines[:-1]]
            self.assertEqual([entry["file"] for entry in listed], inputs)  # a line per input, in order
            any_failed = False
            for name, entry in zip(inputs, listed):
                status, out, err = run(["-list", "-json"] + options + [name])
                any_failed = any_failed or status != 0
                self.assertEqual(entry, json.loads(out), name)  # the single -list -json of each, or its error's
            self.assertTrue(any(set(entry) == {"file", "error"} for entry in listed))  # a file that is no MIDI file
            self.assertEqual(p.returncode, 1 if any_failed else 0)

    def test_ctrl_c_in_the_middle(self):
        # Enough inputs, links to corpus files, that a run of one at a time is under way when
        # the signal comes.
        os.makedirs(self.path("many"))
        sources = [f for f in corpus_files() if os.path.getsize(f) > 1000]
        for k in range(3000):
            os.symlink(sources[k % len(sources)], self.path("many/%04d.mid" % k))
        out = self.path("out")
        p = subprocess.Popen([BINARY, "-chase", "-j", "1", "-outdir", out, self.path("many")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 30
        while time.time() < deadline and not (os.path.isdir(out) and len(os.listdir(out)) >= 20):
            time.sleep(0.005)
        p.send_signal(signal.SIGINT)
        _, err = p.communicate(timeout=60)
        self.assertEqual(p.returncode, 130, err)
        names = os.listdir(out)
        self.assertFalse([n for n in names if "tracksnip-" in n])  # no temporary file remains
        self.assertLess(len(names), 3000)  # it stopped taking new files
        for n in names[:20]:  # and those written are whole: the single cut's bytes
            status, _, single_err = run(["-chase", os.path.join(self.path("many"), n), self.path("single.mid")])
            self.assertEqual(status, 0, single_err)
            with open(os.path.join(out, n), "rb") as f:
                self.assertEqual(f.read(), self.read("single.mid"), n)

    def test_progress_on_a_terminal(self):
        os.makedirs(self.path("many"))
        for k in range(3000):  # enough that a run of one at a time outlasts the first update
            self.write("many/%04d.mid" % k, SONG)
        controller, terminal = pty.openpty()
        p = subprocess.Popen([BINARY, "-chase", "-j", "1", "-outdir", self.path("out"), self.path("many")],
                             stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(terminal)
        shown = b""
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        os.close(controller)
        self.assertEqual(p.wait(timeout=60), 0)
        text = shown.decode()
        end = "3000 files: 3000 written, 0 failed\r\n"
        self.assertTrue(text.endswith(end), text[-300:])
        if "files/s" in text:  # a run slower than the first update shows the line, then clears it
            self.assertRegex(text, r"\r\d+ of 3000 files, 0 failed, \d+ files/s, \d+:\d\d left\x1b\[K")
            self.assertTrue(text[:-len(end)].endswith("\r\x1b[K"), text[-300:])
            self.assertNotIn("\n", text[:-len(end)])  # one line, updated in place
