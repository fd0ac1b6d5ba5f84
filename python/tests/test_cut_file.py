"""tracksnip.cut_file against the program: from file to file over the corpus, the same output
file (or the same earlier file left in place), the same duration, messages and errors' places;
the failures to open a file raise tracksnip.Error with the program's message; and bounds in seconds are the
decimals given."""
import pathlib
import sys

import pytest

import tracksnip
from conftest import OPTION_SETS, cli_outcome, corpus_files, error_of, module_outcome, option_id, run_cli

SOME_SETS = OPTION_SETS[::4]


@pytest.mark.parametrize("option_set", SOME_SETS, ids=option_id)
def test_cut_file_writes_what_the_program_writes(option_set, tmp_path):
    keywords, args = option_set
    cli_dst, module_dst = tmp_path / "cli.mid", tmp_path / "module.mid"
    differ = []
    for src in corpus_files():
        for dst in (cli_dst, module_dst):
            dst.write_bytes(b"an earlier output")
        complete, _, said, error, duration = cli_outcome(args, src, str(cli_dst))
        done, seconds, warned, raised = module_outcome(
            lambda: tracksnip.cut_file(pathlib.Path(src), module_dst, **keywords))
        want = (complete, duration, said, error, cli_dst.read_bytes())
        got = (done, None if seconds is None else "%f\n" % seconds, warned, raised, module_dst.read_bytes())
        if got != want:
            differ.append((src, got[:4], want[:4]))
    assert differ == []


@pytest.mark.parametrize("src, dst", [
    ("absent.mid", "out.mid"),       # the input does not exist
    (".", "out.mid"),                # it is a folder
    (None, "missing/out.mid"),       # the output's folder does not exist (status 2)
], ids=["absent input", "folder as input", "output in a missing folder"])
def test_file_failures_raise_the_programs_message(src, dst, tmp_path):
    src = corpus_files()[0] if src is None else str(tmp_path / src)
    dst = str(tmp_path / dst)
    status, out, err = run_cli([src, dst])
    assert status != 0
    with pytest.raises(tracksnip.Error) as raised:
        tracksnip.cut_file(src, dst)
    e = raised.value
    assert ((str(e), e.track, e.offset), []) == error_of((err or out).splitlines())
    assert not pathlib.Path(dst).exists()


def steady_song():
    """Eight minutes at 120 beats a minute, 480 ticks per quarter note: a note on every beat."""
    sys.path.insert(0, str(pathlib.Path(__file__).parents[2] / "tools"))
    from smfbuild import ev, eot, smf, tempo, track
    notes = [e for _ in range(960) for e in (ev(0, 0x90, 60, 80), ev(480, 0x80, 60, 0))]
    return smf(1, 480, track(tempo(0, 500000), eot()), track(*notes, eot()))


# Seconds are the decimals written (a float's shortest repr, an int as it is): single precision
# made 123.4 to 138.4 seconds 14.99895680745442 long, a tick short, and 240.1 to 255.1
# 14.99999389648437.
@pytest.mark.parametrize("start, end", [(123.4, 138.4), (240.1, 255.1), (120, 135), (0.1 + 0.2, 15.3)])
def test_seconds_are_the_decimals_given(start, end, tmp_path):
    src, module_dst, cli_dst = tmp_path / "steady.mid", tmp_path / "module.mid", tmp_path / "cli.mid"
    src.write_bytes(steady_song())
    assert tracksnip.cut_file(src, module_dst, start=start, end=end, unit="seconds") == 15.0
    decimals = ["%.1f" % start, "%.1f" % end]  # 0.30000000000000004 is 0.3 to the nanosecond
    assert run_cli(["-fromsec", decimals[0], "-tosec", decimals[1], str(src), str(cli_dst)])[:2] == (0, "15.000000\n")
    assert module_dst.read_bytes() == cli_dst.read_bytes()
    pieces = tracksnip.cut_pieces(src, str(tmp_path / "p-%d.mid"), "7.5s", start=start, end=end, unit="seconds")
    assert [seconds for _, seconds in pieces] == [7.5, 7.5]
