#!/usr/bin/env python3
"""Times the Python module cutting the whole corpus in memory in a ThreadPoolExecutor of one
thread against pools of several, and prints the medians and the speed-ups.

    bench/python_threads.py [--build DIR] [--corpus DIR] [--repeat N] [--runs N] [--threads N,...]
                            [--min-size BYTES]

Each cut is tracksnip.cut(data, channels=[1, 10], start=480) of one corpus file held in memory
(the failures of broken files count as cuts too); the corpus is cut --repeat times per run, once
with one task per file and once ("batched") with one task per 64 files, which spares the pool's
own cost per task. The build folder must be configured with -DTRACKSNIP_PYTHON=ON; the module is
built there first.
"""
import argparse
import glob
import os
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    ap.add_argument("--repeat", type=int, default=20)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--threads", default="1,2,4,8")
    ap.add_argument("--min-size", type=int, default=0, help="cut only the files of at least this many bytes")
    args = ap.parse_args()
    subprocess.run(["cmake", "--build", args.build, "--target", "tracksnip_python"], check=True,
                   stdout=subprocess.DEVNULL)
    sys.path.insert(0, os.path.join(args.build, "python"))
    import tracksnip

    paths = sorted(p for p in glob.glob(os.path.join(args.corpus, "**", "*"), recursive=True) if os.path.isfile(p)
             and os.path.getsize(p) >= args.min_size)
    files = []
    for p in paths:
        with open(p, "rb") as f:
            files.append(f.read())
    jobs = files * args.repeat

    def cut(data):
        try:
            return len(tracksnip.cut(data, channels=[1, 10], start=480))
        except tracksnip.Error:
            return 0

    def cut_all(batch):
        return [cut(data) for data in batch]

    counts = [int(n) for n in args.threads.split(",")]
    batches = [jobs[i:i + 64] for i in range(0, len(jobs), 64)]
    times = {(n, b): [] for n in counts for b in (1, 64)}
    for _ in range(args.runs):  # interleaved, so that every pool size sees the same machine
        for n in counts:
            with ThreadPoolExecutor(n) as pool:
                start = time.perf_counter()
                list(pool.map(cut, jobs))
                times[n, 1].append(time.perf_counter() - start)
                start = time.perf_counter()
                list(pool.map(cut_all, batches))
                times[n, 64].append(time.perf_counter() - start)

    mib = sum(map(len, jobs)) / 2**20
    print("cores: %d   cuts per run: %d (%d files x %d, %.1f MiB)   runs: %d (medians)" % (
        os.cpu_count(), len(jobs), len(files), args.repeat, mib, args.runs))
    print("%8s %10s %10s %9s %12s %10s %9s" % ("threads", "wall ms", "MiB/s", "speed-up",
                                               "batched ms", "MiB/s", "speed-up"))
    one = {b: statistics.median(times[counts[0], b]) for b in (1, 64)}
    for n in counts:
        row = []
        for b in (1, 64):
            med = statistics.median(times[n, b])
            row += [med * 1000, mib / med, one[b] / med]
        print("%8d %10.1f %10.1f %8.2fx %12.1f %10.1f %8.2fx" % (n, *row))

if __name__ == "__main__":
    main()
