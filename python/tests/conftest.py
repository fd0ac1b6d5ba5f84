"""Shared pieces of the Python module's tests: the built program and the corpus (from the
environment CTest sets), the program's cut and the module's, each reduced to what can be
compared, and the table of option sets given both ways."""
import glob
import os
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


def cli_outcome(args, src, dst):
    """The program's cut of src into dst: (complete, output bytes, message, duration line). The
    message of a failure is what it printed (on the error stream, else on standard output); that
    of a complete run is what it printed beside its duration line."""
    status, out, err = run_cli(list(args) + [src, dst])
    if status != 0:
        return False, None, (err or out).removesuffix("\n"), None
    *notes, duration = out.splitlines(keepends=True)
    return True, read(dst), ("".join(notes) + err).removesuffix("\n"), duration


def module_outcome(call):
    """The module's counterpart: (complete, call's result, message), the message being the
    tracksnip.Error's, or the tracksnip.Warnings' of a complete call."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            value = call()
        except tracksnip.Error as e:
            return False, None, str(e)
    assert all(w.category is tracksnip.Warning for w in caught)
    return True, value, "\n".join(str(w.message) for w in caught)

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
]


def option_id(option_set):
    return " ".join(option_set[1]) or "none"
