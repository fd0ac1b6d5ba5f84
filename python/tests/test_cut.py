"""tracksnip.cut against the program: for every option set and every corpus file, the same
output bytes, or a tracksnip.Error with the program's message and the place it prints where the
program fails, and the program's other printed texts as tracksnip.Warnings."""
import pytest

import tracksnip
from conftest import OPTION_SETS, cli_outcome, corpus_files, module_outcome, option_id, read


@pytest.mark.parametrize("option_set", OPTION_SETS, ids=option_id)
def test_cut_equals_the_program(option_set, tmp_path):
    keywords, args = option_set
    differ = []
    for src in corpus_files():
        want = cli_outcome(args, src, str(tmp_path / "out.mid"))[:4]
        data = read(src)
        got = module_outcome(lambda: tracksnip.cut(data, **keywords))
        if got != want:
            differ.append((src, got[0], got[2:], want[0], want[2:]))
    assert differ == []
