#!/usr/bin/env python3
"""Runs two tracksnip builds on the same inputs and option sets and reports every run where
they behave differently: exit status, standard output, standard error, the output file (whether
it exists, its bytes and mode) and the files left beside it. The differences are counted by
option set, then the first ones shown.

    compare_builds.py OLD_BINARY NEW_BINARY INPUT_DIR_OR_FILE... [--jobs N] [--strip-fuzz-prefix DIR]

Directories are walked recursively and every regular file is an input. Files under a
--strip-fuzz-prefix directory are fuzzer inputs: their first two bytes choose the fuzzer's options
and are dropped. Each run happens in a fresh temporary directory with the input as in.mid and the
output as out.mid, so that messages naming files match. Exit status 0 only without differences.
"""
import argparse
import multiprocessing
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20  # seconds; a timeout is a result like any other

# (options, mode): "file" runs `opts in.mid out.mid`; "pipe" runs `cat in.mid | opts - -`;
# "stdin" reads from a pipe and writes out.mid; "stdout" reads in.mid and writes to standard
# output; "existing" writes over an out.mid that is already there (mode 0640); "list" names only
# the input; "pieces" splits into p-NN.mid, whose names and bytes are the output.
OPTION_SETS = [
    ([], "file"),
    (["-trks", "1,3"], "file"),
    (["-trks", "2"], "file"),
    (["-chns", "1,10"], "file"),
    (["-chns", "17"], "file"),
    (["-from", "1"], "file"),
    (["-from", "480"], "file"),
    (["-to", "960"], "file"),
    (["-from", "0", "-to", "0"], "file"),
    (["-from", "480", "-to", "1920"], "file"),
    (["-from", "960", "-to", "480"], "file"),
    (["-fromsec", "0.5", "-tosec", "2"], "file"),
    (["-fromsec", "x"], "file"),
    (["-frombeat", "1", "-tobeat", "4"], "file"),
    (["-tobeat", "2.5"], "file"),
    (["-replace", "0,3,144"], "file"),
    (["-replace", "1,0,0", "-trks", "1,2"], "file"),
    (["-trks", "1,2,4", "-chns", "2,10", "-tosec", "1.5"], "file"),
    (["-chase", "-restrike", "-from", "480"], "file"),
    (["-chase", "-nochns", "10", "-from", "960", "-to", "1920"], "file"),
    (["-trim", "-from", "240", "-to", "1920"], "file"),
    (["-nofiller", "-notrks", "1", "-tosec", "1"], "file"),
    (["-frombar", "2", "-tobar", "3"], "file"),
    (["-to", "960", "-frombeat", "1"], "file"),
    (["-from", "5", "-fromsec", "1"], "file"),
    (["-frombar", "1:2.5", "-tobeat", "6"], "file"),
    (["-list"], "list"),
    (["-list", "-json", "-chns", "1"], "list"),
    ([], "pipe"),
    (["-trks", "2"], "pipe"),
    (["-from", "480", "-to", "1920"], "pipe"),
    (["-fromsec", "0.5", "-tosec", "2"], "pipe"),
    (["-replace", "0,3,144"], "stdin"),
    (["-chns", "1,10"], "stdout"),
    (["-trks", "1,3"], "existing"),
    (["-from", "480", "-to", "960"], "existing"),
    # a few pieces each: an unbounded split of a forged file could make millions
    (["-every", "2beats", "-tobeat", "8"], "pieces"),
    (["-every", "1bars", "-trim", "-from", "480", "-tobar", "4"], "pieces"),
    (["-every", "0.75s", "-chns", "1,10", "-to", "960"], "pieces"),
    (["-every", "960ticks", "-chase", "-restrike", "-trks", "1,2", "-to", "4800"], "pieces"),
    (["-every", "480ticks", "-trks", "2,3", "-from", "100", "-to", "3840"], "pieces"),
    (["-every", "1beats", "-nochns", "10", "-chase", "-to", "2880"], "pieces"),
]
FILE_NAMES = {"file": ["in.mid", "out.mid"], "pipe": ["-", "-"], "stdin": ["-", "out.mid"],
              "stdout": ["in.mid", "-"], "existing": ["in.mid", "out.mid"], "list": ["in.mid"],
              "pieces": ["in.mid", "p-%02d.mid"]}
FIELDS = ("status", "stdout", "stderr", "output", "output mode", "other files")


def run_one(binary, data, options, mode):
    """One run in a fresh directory; returns a dict of everything observable."""
    work = tempfile.mkdtemp(prefix="compare-builds-")
    try:
        with open(os.path.join(work, "in.mid"), "wb") as f:
            f.write(data)
        out = os.path.join(work, "out.mid")
        if mode == "existing":
            with open(out, "wb") as f:
                f.write(b"previous output\n")
            os.chmod(out, 0o640)
        names = FILE_NAMES[mode]
        piped = names[0] == "-"
        try:
            p = subprocess.run([binary] + options + names, cwd=work, input=data if piped else None,
                               stdin=None if piped else subprocess.DEVNULL, capture_output=True,
                               timeout=TIMEOUT)
            status, stdout, stderr = p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            status, stdout, stderr = "timeout", b"", b""  # partial output depends on timing
        result = {"status": status, "stdout": stdout, "stderr": stderr, "output": None,
                  "output mode": None}
        if os.path.lexists(out):
            result["output mode"] = oct(os.lstat(out).st_mode & 0o7777)
            if os.path.isfile(out):
                with open(out, "rb") as f:
                    result["output"] = f.read()
        if mode == "pieces":
            pieces = sorted(n for n in os.listdir(work) if re.fullmatch(r"p-\d+\.mid", n))
            result["output"] = b"".join(n.encode() + b"\n" + open(os.path.join(work, n), "rb").read()
                                        for n in pieces) or None
        # temporary names carry a random suffix; only their pattern is compared
        others = sorted(re.sub(r"tracksnip-\w{6}$", "tracksnip-XXXXXX", n)
                        for n in os.listdir(work) if n not in ("in.mid", "out.mid"))
        result["other files"] = others
        return result
    finally:
        shutil.rmtree(work, ignore_errors=True)


def show_difference(a, b):
    """The first place where a and b differ, in a line."""
    if not isinstance(a, bytes) or not isinstance(b, bytes):
        return "old %r, new %r" % (a if not isinstance(a, bytes) else "%d bytes" % len(a),
                                   b if not isinstance(b, bytes) else "%d bytes" % len(b))
    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    if b"\0" not in a + b and all(c < 0x80 for c in a[:at + 200] + b[:at + 200]):
        line = a[:at].count(b"\n")
        la, lb = a.split(b"\n")[line:line + 1] or [b""], b.split(b"\n")[line:line + 1] or [b""]
        return "line %d: old %r, new %r" % (line + 1, la[0].decode(errors="replace"),
                                             lb[0].decode(errors="replace"))
    start = max(0, at - 4)
    return "sizes %d/%d, first difference at byte %d: old %s, new %s" % (
        len(a), len(b), at, a[start:at + 12].hex(" ") or "(end)", b[start:at + 12].hex(" ") or "(end)")


def compare_input(task):
    """Both builds on one input under every option set; returns (runs, differences, oddities)."""
    path, strip, old, new = task
    with open(path, "rb") as f:
        data = f.read()[2 if strip else 0:]
    differences, oddities = [], []
    for options, mode in OPTION_SETS:
        label = ("cat in.mid | " if FILE_NAMES[mode][0] == "-" else "") + " ".join(
            ["tracksnip"] + options + FILE_NAMES[mode])
        label += " (over an existing out.mid)" if mode == "existing" else ""
        a, b = run_one(old, data, options, mode), run_one(new, data, options, mode)
        what = ["%s: %s" % (k, show_difference(a[k], b[k])) for k in FIELDS if a[k] != b[k]]
        if what:
            differences.append((path, label, what))
        if a["status"] == "timeout" or (isinstance(a["status"], int) and a["status"] < 0):
            oddities.append((path, label, "old build: %s" % (
                "timeout" if a["status"] == "timeout" else "signal %d" % -a["status"])))
    return len(OPTION_SETS), differences, oddities


def inputs(paths, fuzz_dirs):
    fuzz = [os.path.abspath(d) + os.sep for d in fuzz_dirs]
    for top in paths:
        found = [top] if not os.path.isdir(top) else sorted(
            os.path.join(d, n) for d, _, names in os.walk(top) for n in names)
        for p in found:
            if stat.S_ISREG(os.stat(p).st_mode):
                yield p, any(os.path.abspath(p).startswith(d) for d in fuzz)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("inputs", nargs="+")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--strip-fuzz-prefix", action="append", default=[], metavar="DIR")
    ap.add_argument("--show", type=int, default=20, metavar="N", help="print the first N differences in full")
    args = ap.parse_args()
    old, new = os.path.abspath(args.old), os.path.abspath(args.new)
    tasks = [(p, strip, old, new) for p, strip in inputs(args.inputs, args.strip_fuzz_prefix)]
    if not tasks:
        sys.exit("no input files")
    start = time.monotonic()
    runs, differences, oddities = 0, [], []
    with multiprocessing.Pool(args.jobs) as pool:
        for n, d, o in pool.imap_unordered(compare_input, tasks, chunksize=4):
            runs, differences, oddities = runs + n, differences + d, oddities + o
    differences.sort()
    print("inputs: %d   option sets: %d   runs compared: %d (each on both builds)   differences: %d"
          "   time: %.0f s" % (len(tasks), len(OPTION_SETS), runs, len(differences),
                               time.monotonic() - start))
    by_set = {}
    for _, label, _ in differences:
        by_set[label] = by_set.get(label, 0) + 1
    for label, count in sorted(by_set.items(), key=lambda item: -item[1]):
        print("  %6d  %s" % (count, label))
    for path, label, what in differences[:args.show]:
        print("\n%s  [%s]" % (path, label))
        for line in what:
            print("    " + line)
    if len(differences) > args.show:
        print("\n... and %d more differences" % (len(differences) - args.show))
    if oddities:
        print("\nold build crashed or timed out in %d runs:" % len(oddities))
        for path, label, what in sorted(oddities)[:10]:
            print("    %s  [%s]  %s" % (path, label, what))
    sys.exit(0 if not differences else 1)


if __name__ == "__main__":
    main()
