"""The options' mistakes that the command line refuses alike (tests/e2e/refusals.py), given as
keywords: each raises tracksnip.Error with the program's message and no place in the input,
from every function that takes them, and nothing is written."""
import pathlib
import sys

import pytest

import tracksnip

HERE = pathlib.Path(__file__).parent
sys.path[:0] = [str(HERE.parents[1] / "tools"), str(HERE.parents[1] / "tests" / "e2e")]
from refusals import REFUSALS, SONG, case_id  # noqa: E402


def calls(keywords, folder):
    """The calls that take these keywords, on SONG: cut_pieces with every among them, else cut,
    cut_file and listing."""
    song = folder / "song.mid"
    song.write_bytes(SONG)
    if "every" in keywords:
        return [lambda: tracksnip.cut_pieces(song, str(folder / "p-%d.mid"), **keywords)]
    return [lambda: tracksnip.cut(SONG, **keywords), lambda: tracksnip.cut_file(song, folder / "out.mid", **keywords),
            lambda: tracksnip.listing(SONG, **keywords)]


@pytest.mark.parametrize("case", REFUSALS, ids=case_id)
def test_each_mistake_raises_the_programs_message(case, tmp_path):
    _, keywords, message = case
    for call in calls(keywords, tmp_path):
        with pytest.raises(tracksnip.Error) as raised:
            call()
        e = raised.value
        assert (str(e), e.track, e.offset) == (message, None, None)
        assert [p.name for p in tmp_path.iterdir()] == ["song.mid"]
