#!/usr/bin/env python3
"""The tracksnip benchmark: generates large valid MIDI files, then times tracksnip side by side
with cp and cat on the same files, interleaved, and prints medians.

    bench/run.py [--quick] [--runs N] [--size MIB] [--build DIR] [--against BINARY]

For each case: wall time (median), MiB/s of input, the ratio to the copy limit (cp for the
verbatim copy, cat for everything else), and peak RSS relative to the largest track chunk. Each
program writes a file of its own, which it replaces round after round.
--quick uses small files and few runs, to show that the benchmark still works. --against times a
second tracksnip binary (an earlier build) in the same interleaved rounds and adds its column (n/a
where it fails, as a build without -list does on the listing cases). The listing of the dense file
is also given against its filtered cut, and the split into 100 pieces against the cut that writes
every channel.

The collection case cuts a folder tree of songs (the corpus's files and generated songs of 5 to
100 KiB; 5,000 or more, a few hundred with --quick) with -chns 10 -outdir, against the README's
xargs -P recipe running the single-file program once per file and against cp -r of the same
tree, in the same rounds: files per second, and peak RSS against 64 MiB + 2 x the largest input
per job.

Before the timings, the memory check: every mode (listings with and without a cut's options, cuts,
splits, piano rolls) on hostile files under 1 MiB (many tracks, markers, programs, signatures, tiny notes)
must stay within MEMORY_BOUND_MIB of peak RSS, or the benchmark fails.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def largest_chunk(path):
    with open(path, "rb") as f:
        data = f.read()
    at, best = 14, 0
    while at + 8 <= len(data):
        n = int.from_bytes(data[at + 4:at + 8], "big")
        best = max(best, n)
        at += 8 + n
    return best


def read_vlq(body, at):
    """The variable-length quantity at offset at, and the offset after it."""
    value = 0
    while True:
        b = body[at]
        at += 1
        value = value << 7 | (b & 0x7F)
        if b < 0x80:
            return value, at


def floor_pairs(dest, f):
    """replace_copy's arguments for the output floor of a case writing dest: what the case last
    wrote (saved once into floor-sources), each over its own file in floor-outputs."""
    pattern = os.path.basename(dest)
    names = sorted(n for n in os.listdir(os.path.dirname(dest))
                   if n == pattern or ("%" in pattern and re.fullmatch(re.sub(r"%0?\d*d", r"\\d+", pattern), n)))
    pairs = []
    for n in names:
        source = f(os.path.join("floor-sources", n))
        if not os.path.exists(source):
            shutil.copyfile(os.path.join(os.path.dirname(dest), n), source)
        pairs += [source, f(os.path.join("floor-outputs", n))]
    return pairs


def dense_middle(path):
    """The middle tick of a file's first track."""
    with open(path, "rb") as f:
        data = f.read()
    length = int.from_bytes(data[18:22], "big")
    body, at, now = data[22:22 + length], 0, 0
    while at < len(body):
        delta, at = read_vlq(body, at)
        now += delta
        status = body[at]
        if status in (0xFF, 0xF0, 0xF7):
            n, at = read_vlq(body, at + (2 if status == 0xFF else 1))
            at += n
        elif status >= 0x80:
            at += 3 if status < 0xC0 or status >= 0xE0 else 2
        else:
            at += 2
    return now // 2


def timed(argv, repeat=1, must_succeed=True, statuses=(0,)):
    """Wall seconds of repeat runs of argv, and the peak RSS in KiB (GNU time, a small parent).
    A run ending with a status not in statuses fails: it ends the benchmark, or with
    must_succeed False gives None for the time."""
    rss = 0
    start = time.perf_counter()
    for _ in range(repeat):
        p = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        if p.returncode not in statuses and not must_succeed:
            return None, rss
        if p.returncode not in statuses:
            sys.exit("failed: %s\n%s" % (" ".join(argv), p.stderr.decode()))
        rss = max(rss, int(p.stderr.decode().split()[-1]))
    return time.perf_counter() - start, rss


MEMORY_BOUND_MIB = 64  # for any input under 1 MiB, in every mode

# The hostile files (make_bench's kinds) and the length of their pieces for -every: hundreds or
# thousands of pieces of every file that lasts long enough to make them.
HOSTILE = [("emptytracks", "1ticks"), ("bareends", "1ticks"), ("manytracks", "1ticks"), ("tinynotes", "4bars"),
           ("markers", "1000ticks"), ("programs", "1ticks"), ("signatures", "100bars")]

# Every mode, as options before the input: listings, cuts (whose output follows the input).
LISTINGS = [["-list"], ["-list", "-json"], ["-list", "-chns", "1"], ["-list", "-json", "-chns", "1"],
            ["-list", "-json", "-from", "100"], ["-list", "-trks", "1", "-to", "100000"]]
CUTS = [[], ["-chns", "1"], ["-trks", "1"], ["-from", "100", "-to", "100000"], ["-trim", "-from", "100"],
        ["-chase", "-restrike", "-from", "100"], ["-fromsec", "1", "-tosec", "20"], ["-frombar", "2", "-tobar", "20"],
        ["-replace", "0,0,0"]]
ROLLS = [[], ["-frombar", "2", "-tobar", "20", "-chns", "1"]]  # the piano roll, written to standard output


def memory_check(gen, tracksnip, f):
    """Runs every mode on every hostile file; returns the lines of the check and whether each run
    stayed within the bound (a run may fail on a file, as a listing of a damaged one does, but not
    die of a signal)."""
    lines, ok, runs = [], True, 0
    os.mkdir(f("hostile-pieces"))
    for kind, piece in HOSTILE:
        src = f(kind + ".mid")
        subprocess.run([gen, kind, src], check=True)
        assert os.path.getsize(src) < 1 << 20, src
        argvs = [m + [src] for m in LISTINGS] + [["-list", "-every", piece, src]] + \
                [c + [src, f("hostile-out.mid")] for c in CUTS] + \
                [["-every", piece, src, f("hostile-pieces/p-%05d.mid")]] + \
                [["-roll", "-"] + r + [src] for r in ROLLS] + [["-roll", "-", "-every", piece, src]]
        worst, worst_argv = 0, None
        for argv in argvs:
            p = subprocess.run(["/usr/bin/time", "-f", "%M", tracksnip] + argv, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
            runs += 1
            rss = int(p.stderr.decode().split()[-1]) / 1024
            if p.returncode < 0 or p.returncode > 2 or rss > MEMORY_BOUND_MIB:
                ok = False
                lines.append("  over the bound or killed: %s: %.1f MiB, status %d" % (" ".join(argv), rss, p.returncode))
            if rss > worst:
                worst, worst_argv = rss, argv
        for name in os.listdir(f("hostile-pieces")):
            os.remove(f("hostile-pieces/" + name))
        lines.append("  %-12s %7d bytes  peak %5.1f MiB (%s)" % (
            kind, os.path.getsize(src), worst, " ".join(a for a in worst_argv if not a.startswith(f("")))))
    lines.insert(0, "memory check: %d runs on hostile files under 1 MiB, bound %d MiB: %s" % (
        runs, MEMORY_BOUND_MIB, "within" if ok else "EXCEEDED"))
    return lines, ok


def make_collection(gen, folder, songs):
    """The collection: the corpus's files (damaged ones among them), then generated songs."""
    corpus = os.path.join(ROOT, "..", "shared", "corpus")
    if os.path.isdir(corpus):
        shutil.copytree(corpus, os.path.join(folder, "corpus"))
    subprocess.run([gen, "songs", str(songs), os.path.join(folder, "songs")], check=True)
    files = [os.path.join(d, n) for d, _, names in os.walk(folder) for n in names if n.lower().endswith(".mid")]
    return len(files), max(os.path.getsize(p) for p in files)


def collection_case(tracksnip, gen, work, runs, songs):
    """Files per second of tracksnip -chns 10 -outdir over the collection, of the xargs -P recipe
    and of cp -r, interleaved round by round, each writing a tree of its own, removed between
    rounds; and tracksnip's peak RSS."""
    tree = os.path.join(work, "collection")
    count, largest = make_collection(gen, tree, songs)
    outs = {name: os.path.join(work, "collection-" + name) for name in ("batch", "xargs", "cp")}
    recipe = ('find "$0" -name "*.mid" -print0 | xargs -0 -P "$(nproc)" -I{} sh -c '
              '\'o="$0/${1#$2/}"; mkdir -p "${o%/*}" && "$3" -chns 10 "$1" "$o"\' "$1" {} "$0" "$2"')
    argvs = {
        "batch": [tracksnip, "-chns", "10", "-outdir", outs["batch"], tree],
        "xargs": ["sh", "-c", recipe, tree, outs["xargs"], tracksnip],
        "cp": ["cp", "-r", tree, outs["cp"]],
    }
    times = {name: [] for name in argvs}
    rss = 0
    for _ in range(runs):
        for name, argv in argvs.items():
            shutil.rmtree(outs[name], ignore_errors=True)
            t, r = timed(argv, statuses=(0, 1, 123))  # the corpus's damaged files fail, the others are written
            times[name].append(t)
            if name == "batch":
                rss = max(rss, r)
    jobs = len(os.sched_getaffinity(0))
    med = {name: statistics.median(ts) for name, ts in times.items()}
    limit = 64 + 2 * largest * jobs / 2**20
    print("collection: %d files (largest %.0f KiB), -chns 10 -outdir, %d jobs" % (count, largest / 1024, jobs))
    for name in argvs:
        print("  %-6s %9.1f ms %9.0f files/s" % (name, med[name] * 1000, count / med[name]))
    print("  files/s: %.1f x the xargs recipe (goal 5), %.2f x the time of cp -r (goal 2 or less); "
          "peak RSS %.1f MiB (limit 64 MiB + 2 x largest x jobs = %.1f MiB)%s" % (
              med["xargs"] / med["batch"], med["batch"] / med["cp"], rss / 1024, limit,
              "" if rss / 1024 <= limit else " ABOVE THE LIMIT"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--runs", type=int, default=None)
    ap.add_argument("--size", type=int, default=None, help="MiB of the dense file (64)")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--against", help="another tracksnip binary, timed in the same rounds")
    args = ap.parse_args()
    runs = args.runs or (3 if args.quick else 11)
    size = args.size or (4 if args.quick else 64)
    sysex_sizes = (1, 2) if args.quick else (2, 8)
    small_repeat = 20 if args.quick else 200

    subprocess.run(["cmake", "--build", args.build, "--target", "tracksnip", "make_bench", "replace_copy"], check=True,
                   stdout=subprocess.DEVNULL)
    tracksnip = os.path.join(args.build, "tracksnip")
    gen = os.path.join(args.build, "make_bench")
    replace_copy = os.path.join(args.build, "replace_copy")
    work = tempfile.mkdtemp(prefix="tracksnip-bench-")
    try:
        f = lambda name: os.path.join(work, name)  # noqa: E731
        memory, within = memory_check(gen, tracksnip, f)
        print("\n".join(memory))
        if not within:
            sys.exit("the memory check failed")
        subprocess.run([gen, "dense", str(size), f("dense.mid")], check=True)
        subprocess.run([gen, "manytempo", f("manytempo.mid")], check=True)
        for mib in sysex_sizes:
            subprocess.run([gen, "bigsysex", str(mib), f("sysex%d.mid" % mib)], check=True)
        subprocess.run([gen, "small", f("small.mid")], check=True)
        subprocess.run([gen, "single", str(max(size // 4, 1)), f("single.mid")], check=True)
        subprocess.run([gen, "running", str(size), f("running.mid")], check=True)
        out = f("out.mid")

        # name, input, tracksnip options, baseline, repetitions, and the output where it is not out.mid
        os.mkdir(f("pieces"))
        os.mkdir(f("earlier-pieces"))
        piece_ticks = 2 * dense_middle(f("dense.mid")) // 100 + 1
        cases = [
            ("verbatim copy", "dense.mid", [], "cp", 1),
            ("ticks -from/-to middle", "dense.mid", ["-from", "2000000", "-to", "6000000"], "cat", 1),
            ("-from middle, no end", "dense.mid", ["-from", str(dense_middle(f("dense.mid")))], "cat", 1),
            ("running status, -from", "running.mid", ["-from", str(dense_middle(f("running.mid")))], "cat", 1),
            ("middle, -trim", "dense.mid", ["-trim", "-from", "2000000", "-to", "6000000"], "cat", 1),
            ("middle, -chase -restrike", "dense.mid", ["-chase", "-restrike", "-from", "2000000", "-to", "6000000"],
             "cat", 1),
            ("channels 1,2,10", "dense.mid", ["-chns", "1,2,10"], "cat", 1),
            ("format 0, channels", "single.mid", ["-chns", "1,2,10"], "cat", 1),
            ("listing", "dense.mid", ["-list"], "cat", 1),
            ("listing as JSON", "dense.mid", ["-list", "-json"], "cat", 1),
            ("filtered, all channels", "dense.mid", ["-chns", "1-16"], "cat", 1),
            ("100 pieces (-every)", "dense.mid", ["-every", "%dticks" % piece_ticks], "cat", 1,
             f("pieces/p-%03d.mid")),
            ("seconds", "dense.mid", ["-fromsec", "600", "-tosec", "1800"], "cat", 1),
            ("many tempos, seconds", "manytempo.mid", ["-fromsec", "10", "-tosec", "40"], "cat", 1),
        ] + [("sysex %d MiB, filtered" % mib, "sysex%d.mid" % mib, ["-from", "1"], "cat", 1)
             for mib in sysex_sizes] + [
            ("small song x%d" % small_repeat, "small.mid", ["-from", "100", "-to", "20000"], "cat", small_repeat),
        ]
        results = []
        safe_copy = []  # the verbatim copy's file put in place by a rename, nothing read: its floor
        # The same floor for the cut of every channel and for the split: the bytes they wrote,
        # copied into their own files round after round.
        output_floors = {"filtered, all channels": [], "100 pieces (-every)": []}
        os.mkdir(f("floor-sources"))
        os.mkdir(f("floor-outputs"))
        for name, src, options, base, repeat, *target in cases:
            dest = target[0] if target else out
            ours, theirs, earlier, rss = [], [], [], 0
            # Each program replaces its own output of the round before, so that none of them pays
            # for freeing a file that another wrote.
            copy_out = f("copy-out.mid")
            base_argv = ["cp", f(src), copy_out] if base == "cp" else ["sh", "-c", 'cat "$0" > "$1"', f(src), copy_out]
            files = [f(src)] if "-list" in options else [f(src), dest]  # a listing writes no file
            earlier_dest = f("earlier-pieces/p-%03d.mid") if target else f("earlier-out.mid")
            earlier_files = files if "-list" in options else [f(src), earlier_dest]
            for _ in range(runs):  # interleaved, so that both see the same machine
                t, r = timed([tracksnip] + options + files, repeat)
                ours.append(t)
                rss = max(rss, r)
                theirs.append(timed(base_argv, repeat)[0])
                if base == "cp":
                    safe_copy.append(timed([replace_copy, f(src), f("replace-out.mid")], repeat)[0])
                if name in output_floors:
                    output_floors[name].append(timed([replace_copy] + floor_pairs(dest, f), repeat)[0])
                if args.against:
                    earlier.append(timed([args.against] + options + earlier_files, repeat, must_succeed=False)[0])
            mib = os.path.getsize(f(src)) * repeat / 2**20
            med, base_med = statistics.median(ours), statistics.median(theirs)
            against = statistics.median(earlier) if earlier and None not in earlier else None
            results.append((name, med, mib / med, med / base_med, base, rss / 1024, largest_chunk(f(src)) / 2**20, against))

        print("cores: %d   runs per case: %d (medians)   dense file: %d MiB" % (os.cpu_count(), runs, size))
        print("%-24s %10s %9s %12s %9s %13s%s" % ("case", "wall ms", "MiB/s", "x copy", "RSS MiB", "largest chunk",
                                                 "   earlier ms  this/earlier" if args.against else ""))
        for name, med, speed, ratio, base, rss, big, against in results:
            print("%-24s %10.1f %9.0f %8.2f x %-3s %9.1f %9.1f MiB%s %s" % (
                name, med * 1000, speed, ratio, base, rss, big,
                "" if not args.against else "   %10s  %12s" % ("n/a", "n/a") if against is None
                else "   %10.1f  %12.2f" % (against * 1000, med / against),
                "" if rss <= 3 * big + 4 else "(RSS above 3 x largest + 4 MiB)"))
        verbatim, to_cp = next((r[1], r[3]) for r in results if r[4] == "cp")
        floor = statistics.median(safe_copy)
        print("verbatim copy / the same file copied to a temporary file and renamed over its output, "
              "unread: %.2f (that copy: %.2f x cp)" % (verbatim / floor, floor / verbatim * to_cp))
        by_name = {r[0]: r[1] for r in results}
        print("listing / channels 1,2,10 time ratio: %.2f" % (by_name["listing"] / by_name["channels 1,2,10"]))
        print("100 pieces / filtered, all channels time ratio: %.2f" % (
            by_name["100 pieces (-every)"] / by_name["filtered, all channels"]))
        floors = {case: statistics.median(times) for case, times in output_floors.items()}
        pieces, whole = "100 pieces (-every)", "filtered, all channels"
        print("their outputs copied to temporary files and renamed over the earlier ones, unread: the pieces "
              "%.1f ms (the split takes %.2f x that), the cut's file %.1f ms (the cut %.2f x); pieces / file %.2f" % (
                  floors[pieces] * 1000, by_name[pieces] / floors[pieces], floors[whole] * 1000,
                  by_name[whole] / floors[whole], floors[pieces] / floors[whole]))
        sysex = [r for r in results if r[0].startswith("sysex")]
        print("sysex %d MiB / %d MiB time ratio: %.2f" % (sysex_sizes[1], sysex_sizes[0], sysex[1][1] / sysex[0][1]))
        collection_case(tracksnip, gen, work, runs, 300 if args.quick else 5000)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
