"""The module's surface: its version is the program's, its exception classes, keywords that say
the same thing, and arguments of the wrong type refused with TypeError or ValueError before any
cut begins (the values the command line refuses are in test_refusals)."""
import os

import pytest

import tracksnip
from conftest import corpus_files, read, run_cli


def song():
    """The largest corpus file, a valid song of several tracks and channels."""
    return read(max(corpus_files(), key=os.path.getsize))


def test_version_and_classes():
    status, out, _ = run_cli(["-ver"])
    assert status == 0 and out.split()[0] == tracksnip.__version__
    assert issubclass(tracksnip.Error, Exception)
    assert issubclass(tracksnip.Warning, UserWarning)


@pytest.mark.parametrize("keywords, same", [
    ({"unit": "seconds"}, {}),  # a unit without a bound leaves the copy verbatim
    ({"unit": "bars", "marker_end": None}, {}),
    ({"start": 3, "end": "4", "unit": "bars"}, {"start": "3", "end": 4, "unit": "bars"}),
    ({"start": "1:30", "unit": "seconds"}, {"start": 90, "unit": "seconds"}),
    ({"start": 1, "end": 3, "unit": "seconds"}, {"start": 1.0, "end": 3.0, "unit": "seconds"}),
    ({"channels": (c for c in (10, 1))}, {"channels": [1, 10]}),
])
def test_keywords_that_say_the_same(keywords, same):
    data = song()
    assert tracksnip.cut(data, **keywords) == tracksnip.cut(data, **same)


@pytest.mark.parametrize("keywords, refusal", [
    ({"unit": "bar"}, ValueError),
    ({"unit": "Seconds", "start": 1}, ValueError),
    ({"start": 1.5}, TypeError),  # ticks are ints
    ({"end": "10"}, TypeError),
    ({"start": "1", "unit": "beats"}, TypeError),
    ({"start": 1.5, "unit": "bars"}, TypeError),
    ({"marker_start": 3}, TypeError),
    ({"tracks": 1}, TypeError),
    ({"tracks": "12"}, TypeError),
    ({"channels": [1.0]}, TypeError),
    ({"replace": (1, 2)}, TypeError),
    ({"replace": (0, 0, "x")}, TypeError),
    ({"colour": 1}, TypeError),
])
def test_refused_keywords(keywords, refusal, tmp_path):
    with pytest.raises(refusal):
        tracksnip.cut(song(), **keywords)
    with pytest.raises(refusal):
        tracksnip.cut_file(corpus_files()[0], tmp_path / "out.mid", **keywords)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("call", [
    lambda: tracksnip.cut(song(), [1]),  # the options are keywords only
    lambda: tracksnip.cut(bytearray(song())),
    lambda: tracksnip.cut("MThd"),
    lambda: tracksnip.cut_file(b"in.mid"),
], ids=["positional option", "bytearray", "str", "one path"])
def test_refused_arguments(call):
    with pytest.raises(TypeError):
        call()
