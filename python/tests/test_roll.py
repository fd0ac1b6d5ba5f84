"""tracksnip.roll against the program's -roll: the same SVG for the same options, width and
pieces, the warnings of a damaged file, and the errors."""
import warnings

import pytest

import tracksnip
from conftest import corpus_files, read, run_cli


def program_roll(args, src):
    status, out, err = run_cli(["-roll", "-"] + args + [src])
    return status, out, err


def test_the_roll_of_every_corpus_file_is_the_programs():
    differ = []
    for src in corpus_files():
        status, out, _ = program_roll([], src)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", tracksnip.Warning)
            try:
                got = tracksnip.roll(read(src))
            except tracksnip.Error:
                got = None
        if got != (out or None):
            differ.append(src)
    assert differ == []


SONG = [f for f in corpus_files() if f.endswith("test-all-gm-percussion.mid")][0]


@pytest.mark.parametrize("keywords, args", [
    ({"width": 700}, ["-rollwidth", "700"]),
    ({"channels": [10], "start": 960, "end": 4000}, ["-chns", "10", "-from", "960", "-to", "4000"]),
    ({"exclude_tracks": [1], "start": 1.5, "unit": "seconds", "trim": True}, ["-notrks", "1", "-fromsec", "1.5", "-trim"]),
    ({"every": "4bars", "width": 1000}, ["-every", "4bars", "-rollwidth", "1000"]),
])
def test_keywords_draw_what_the_options_draw(keywords, args):
    status, out, err = program_roll(args, SONG)
    assert (status, err) == (0, "")
    assert tracksnip.roll(read(SONG), **keywords) == out


def test_a_damaged_file_warns():
    data = read(SONG)
    with pytest.warns(tracksnip.Warning, match="track"):
        picture = tracksnip.roll(data[:len(data) // 2])
    assert picture.startswith("<?xml")


@pytest.mark.parametrize("call, error, message", [
    (lambda d: tracksnip.roll(d, width=100), tracksnip.Error, "a piano roll is 400 to 10000 pixels wide, not 100"),
    (lambda d: tracksnip.roll(d, every="soon"), tracksnip.Error, "-every"),
    (lambda d: tracksnip.roll(b"MThd"), tracksnip.Error, ""),
])
def test_errors(call, error, message):
    with pytest.raises(error, match=message):
        call(read(SONG))
