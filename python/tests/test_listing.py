"""tracksnip.listing against the program's -list -json, of bytes and of a file name, and the keywords of the options the
program gained with it (chase, restrike, trim, nofiller, exclusions) against their options."""
import json
import pathlib

import pytest

import tracksnip
from conftest import cli_outcome, corpus_files, read, run_cli


def test_listing_equals_the_programs_json(tmp_path):
    differ = []
    for src in corpus_files():
        status, out, _ = run_cli(["-list", "-json", src])
        try:
            got = tracksnip.listing(read(src))
        except tracksnip.Error:
            got = None
        want = json.loads(out)
        if "tracks" not in want:  # the object of the error the call raises
            if got is not None or status != 1:
                differ.append(src)
            continue
        want["file"] = None  # bytes have no file name
        if got != want:
            differ.append(src)
    assert differ == []


def test_listing_of_a_file_name(tmp_path):
    src = [f for f in corpus_files() if f.endswith("test-all-gm-percussion.mid")][0]
    want = json.loads(run_cli(["-list", "-json", src])[1])
    assert tracksnip.listing(src) == tracksnip.listing(pathlib.Path(src)) == want
    assert want["file"] == src
    absent = str(tmp_path / "absent.mid")
    with pytest.raises(tracksnip.Error) as raised:
        tracksnip.listing(absent)
    assert str(raised.value) == "cannot open input file %s: No such file or directory" % absent


def test_a_dry_run_listing():
    src = [f for f in corpus_files() if f.endswith("test-all-gm-percussion.mid")][0]
    listed = tracksnip.listing(read(src), channels=[10])
    assert listed["dry_run"] is True
    assert all(set(t["channels"]) <= {10} for t in listed["tracks"])


@pytest.mark.parametrize("keywords, args", [
    ({"chase": True, "start": 480}, ["-chase", "-from", "480"]),
    ({"restrike": True, "start": 960, "end": 4000}, ["-restrike", "-from", "960", "-to", "4000"]),
    ({"trim": True, "nofiller": True}, ["-trim", "-nofiller"]),
    ({"exclude_channels": [10], "exclude_tracks": [1]}, ["-nochns", "10", "-notrks", "1"]),
])
def test_new_keywords_equal_their_options(keywords, args, tmp_path):
    for src in corpus_files()[:60]:
        complete, output, *_ = cli_outcome(args, src, str(tmp_path / "out.mid"))
        try:
            got = tracksnip.cut(read(src), **keywords)
        except tracksnip.Error:
            got = None
        assert got == output, src
