"""tracksnip.cut_files: the batch of tracksnip -outdir, its dicts those of -report's lines."""
import json
import os
import shutil

import pytest

import tracksnip
from conftest import CORPUS, read, run_cli


@pytest.fixture
def tree(tmp_path):
    """The corpus's files, good, damaged and not MIDI at all, in a tree of their own."""
    shutil.copytree(CORPUS, tmp_path / "songs")
    return tmp_path


def outputs(folder):
    return {os.path.relpath(os.path.join(d, f), folder): read(os.path.join(d, f))
            for d, _, files in os.walk(folder) for f in files}


@pytest.mark.parametrize("keywords, args", [
    ({"channels": [10]}, ["-chns", "10"]),
    ({"start": 1, "end": 3, "unit": "seconds", "jobs": 2}, ["-fromsec", "1", "-tosec", "3", "-j", "2"]),
    ({"every": "2s", "tracks": [1, 2]}, ["-every", "2s", "-trks", "1,2"]),
])
def test_cut_files_as_the_command_line(tree, keywords, args):
    os.chdir(tree)
    got = tracksnip.cut_files(["songs"], "py", **keywords)
    status, _, err = run_cli(args + ["-report", "report.jsonl", "-outdir", "cli", "songs"])
    with open("report.jsonl", encoding="utf-8") as f:
        expected = [json.loads(line) for line in f]
    assert status == (1 if any(r["status"] == "failed" for r in expected) else 0), err
    for r in expected:
        r["output"] = "py" + r["output"][len("cli"):]
    assert got == expected
    assert outputs("py") == outputs("cli")


def test_cut_files_takes_one_path_or_many(tree):
    os.chdir(tree)
    song = "songs/jazz-soft/test-c-major-scale.mid"
    assert [r["output"] for r in tracksnip.cut_files(tree / song, "one")] == ["one/test-c-major-scale.mid"]
    both = tracksnip.cut_files([song, "songs/jazz-soft/test-empty-file.mid"], "two", jobs=1)
    assert [r["status"] for r in both] == ["written", "failed"]
    assert both[1]["error"] == {"message": "expecting MThd", "track": None, "offset": 0}


@pytest.mark.parametrize("inputs, keywords, error, message", [
    (["songs/jazz-soft", "songs/jazz-soft"], {}, tracksnip.Error, "two inputs would write"),
    (["songs"], {"jobs": 0}, tracksnip.Error, "jobs must be 1 or more"),
    (["songs"], {"every": "often"}, tracksnip.Error, "-every"),
    ([], {}, tracksnip.Error, "no input"),
])
def test_cut_files_refusals(tree, inputs, keywords, error, message):
    os.chdir(tree)
    with pytest.raises(error, match=message):
        tracksnip.cut_files(inputs, "out", **keywords)
    assert not os.path.exists("out")
