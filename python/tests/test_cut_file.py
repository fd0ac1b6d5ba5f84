"""tracksnip.cut_file against the program: from file to file over the corpus, the same output
file (or the same earlier file left in place), the same duration and messages; and the failures
to open a file raise tracksnip.Error with the program's message."""
import pathlib

import pytest

import tracksnip
from conftest import OPTION_SETS, cli_outcome, corpus_files, module_outcome, option_id, run_cli

SOME_SETS = OPTION_SETS[::4]


@pytest.mark.parametrize("option_set", SOME_SETS, ids=option_id)
def test_cut_file_writes_what_the_program_writes(option_set, tmp_path):
    keywords, args = option_set
    cli_dst, module_dst = tmp_path / "cli.mid", tmp_path / "module.mid"
    differ = []
    for src in corpus_files():
        for dst in (cli_dst, module_dst):
            dst.write_bytes(b"an earlier output")
        complete, _, message, duration = cli_outcome(args, src, str(cli_dst))
        done, seconds, said = module_outcome(
            lambda: tracksnip.cut_file(pathlib.Path(src), module_dst, **keywords))
        want = (complete, duration, message, cli_dst.read_bytes())
        got = (done, None if seconds is None else "%f\n" % seconds, said, module_dst.read_bytes())
        if got != want:
            differ.append((src, got[:3], want[:3]))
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
    assert str(raised.value) == (err or out).removesuffix("\n")
    assert not pathlib.Path(dst).exists()
