"""Shared pieces of the Python module's tests: the built program and the corpus (from the
environment CTest sets), the program's cut and the module's, each reduced to what can be
compared, and the table of option sets given both ways."""
import glob
import os
import re
import subprocess
import warnings

import tracksnip

BINARY = os.environ["TRACKSNIP"]
CORPUS = os.environ["TRACKSNIP_CORPUS"]


def corpus_files():
    """Every file of the corpus, the broken ones and those that are no MIDI files included."""
    paths = glob.glob(os.path.join(CORPUS, "**", "*"), recursive=True)
    return sorted(p for p in paths if os.path.isfile(p))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run_cli(args):
    """Runs the program; returns (status, standard output, error stream) as texts."""
    p = subprocess.run([BINARY] + list(args), capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


# Where a failure's error lies, as the program prints it under the error's line.
PLACE = re.compile(r"^  in .*?(?:, track (\d+))?(?:, at byte (\d+))?$")


def error_of(lines):
    """The error the program printed last, as a tracksnip.Error says it: (message without
    "Error: ", track, offset), with None for a place not given; and the lines before it."""
    place = PLACE.match(lines[-1]) if len(lines) > 1 else None
    track = offset = None
    if place:
        lines = lines[:-1]
        track, offset = (None if n is None else int(n) for n in place.groups())
    return (lines[-1].removeprefix("Error: "), track, offset), lines[:-1]


def cli_outcome(args, src, dst):
    """The program's cut of src into dst: (complete, output bytes, what it said, error, duration
    line). What it said is what it printed beside its duration line or its error (its warnings),
    and the error that of a failure as error_of gives it."""
    status, out, err = run_cli(list(args) + [src, dst])
    if status != 0:
        error, said = error_of((err or out).splitlines())
        return False, None, "\n".join(said), error, None
    *notes, duration = out.splitlines(keepends=True)
    return True, read(dst), ("".join(notes) + err).removesuffix("\n"), None, duration


def module_outcome(call):
    """The module's counterpart: (complete, call's result, what the tracksnip.Warnings said, the
    tracksnip.Error as (message, track, offset))."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            value, error = call(), None
        except tracksnip.Error as e:
            value, error = None, (str(e), e.track, e.offset)
    assert all(w.category is tracksnip.Warning for w in caught)
    return error is None, value, "\n".join(str(w.message) for w in caught), error

# Keyword sets of the module and the command-line options that say the same.
OPTION_SETS = [
    ({}, []),
    ({"tracks": [1]}, ["-trks", "1"]),
    ({"tracks": (3, 1), "channels": {10}}, ["-trks", "3,1", "-chns", "10"]),
    ({"channels": range(1, 4)}, ["-chns", "1,2,3"]),
    ({"start": 480}, ["-from", "480"]),
    ({"start": 100, "end": 2000, "unit": "ticks"}, ["-from", "100", "-to", "2000"]),
    ({"end": 960, "channels": [1, 10]}, ["-to", "960", "-chns", "1,10"]),
    ({"start": 0.5, "end": 3, "unit": "seconds"}, ["-fromsec", "0.5", "-tosec", "3"]),
    ({"end": 2.25, "unit": "seconds", "tracks": [2]}, ["-tosec", "2.25", "-trks", "2"]),
    ({"start": 1, "end": 4.5, "unit": "beats"}, ["-frombeat", "1", "-tobeat", "4.5"]),
    ({"start": 2.5, "unit": "beats", "channels": [1]}, ["-frombeat", "2.5", "-chns", "1"]),
    ({"replace": (0, 0, 0)}, ["-replace", "0,0,0"]),
    ({"replace": (1, 5, 300), "tracks": [1, 2]}, ["-replace", "1,5,300", "-trks", "1,2"]),
    ({"start": 2, "end": "3:2.5", "unit": "bars"}, ["-frombar", "2", "-tobar", "3:2.5"]),
    ({"start": "0:01.5", "end": 4, "unit": "seconds", "channels": [10]},
     ["-fromsec", "0:01.5", "-tosec", "4", "-chns", "10"]),
    ({"marker_start": "here", "end": 3, "unit": "bars"}, ["-frommarker", "here", "-tobar", "3"]),
]


def option_id(option_set):
    return " ".join(option_set[1]) or "none"
