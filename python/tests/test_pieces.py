"""tracksnip.cut_pieces against the program's -every: the same pieces, byte for byte, and the
same names and lengths, with the cut keywords and hop; a length -every refuses, and a failed
split, raise tracksnip.Error with the program's message."""
import os
import warnings

import pytest

import tracksnip
from conftest import corpus_files, error_of, read, run_cli

SPLITS = [  # keywords, the program's options, the length
    ({}, [], "1920ticks"),
    ({"channels": [1, 10], "chase": True, "restrike": True}, ["-chns", "1,10", "-chase", "-restrike"], "2beats"),
    ({"start": 480, "end": 20000, "trim": True}, ["-from", "480", "-to", "20000", "-trim"], "1bars"),
    ({"start": 0.5, "unit": "seconds"}, ["-fromsec", "0.5"], "1.5s"),
    ({"hop": "1bars", "end": 20, "unit": "seconds"}, ["-hop", "1bars", "-tosec", "20"], "2bars"),
]


def pieces_of(folder):
    return {name: read(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}


@pytest.mark.parametrize("keywords, args, length", SPLITS, ids=[" ".join(s[1] + [s[2]]) for s in SPLITS])
def test_cut_pieces_writes_what_the_program_writes(keywords, args, length, tmp_path):
    differ, split = [], 0
    for src in corpus_files()[::7]:
        cli_dir, module_dir = tmp_path / "cli", tmp_path / "module"
        for d in (cli_dir, module_dir):
            d.mkdir()
        status, out, err = run_cli(args + ["-every", length, src, str(cli_dir / "p-%03d.mid")])
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            try:
                got = tracksnip.cut_pieces(src, str(module_dir / "p-%03d.mid"), length, **keywords)
                outcome = (0, [(os.path.basename(n), "%f" % s) for n, s in got])
            except tracksnip.Error as e:
                outcome = (1, (str(e), e.track, e.offset))
        outcome += ("\n".join(str(w.message) for w in caught), pieces_of(module_dir))
        if status == 0:
            lines = [(os.path.basename(n), s) for n, s in (line.rsplit(" ", 1) for line in out.splitlines())]
            want = (0, lines, err.removesuffix("\n"), pieces_of(cli_dir))
            split += 1
        else:
            error, said = error_of((err or out).splitlines())
            want = (1, error, "\n".join(said), pieces_of(cli_dir))
        if outcome != want:
            differ.append((src, outcome[:3], want[:3]))
        for d in (cli_dir, module_dir):
            for name in os.listdir(d):
                os.remove(d / name)
            d.rmdir()
    assert differ == []
    assert split > 20  # most of those files are split

def test_a_length_the_program_refuses_raises_its_message(tmp_path):
    with pytest.raises(tracksnip.Error, match="^-every needs a length such as 10s, 8bars, 16beats or 1920ticks, not 10$"):
        tracksnip.cut_pieces(corpus_files()[0], str(tmp_path / "p-%d.mid"), "10")
    assert os.listdir(tmp_path) == []


def test_a_name_without_a_placeholder_raises_the_programs_error(tmp_path):
    with pytest.raises(tracksnip.Error, match="the output name needs one %d"):
        tracksnip.cut_pieces(corpus_files()[0], str(tmp_path / "p.mid"), "10s")
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("keywords, args, length", SPLITS, ids=[" ".join(s[1] + [s[2]]) for s in SPLITS])
def test_pieces_in_memory_are_the_files_cut_pieces_writes(keywords, args, length, tmp_path):
    split = 0
    for src in corpus_files()[::7]:
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                files = tracksnip.cut_pieces(src, str(tmp_path / "p-%03d.mid"), length, **keywords)
        except tracksnip.Error as e:
            with pytest.raises(tracksnip.Error) as held:
                tracksnip.pieces(read(src), length, **keywords)
            assert str(held.value) == str(e).replace(src, "the input")
            continue
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            held = tracksnip.pieces(read(src), length, str(tmp_path / "p-%03d.mid"), **keywords)
            numbered = tracksnip.pieces(read(src), length, **keywords)
        assert [(n, s) for n, s, _ in held] == files
        assert [read(n) for n, _ in files] == [b for _, _, b in held]
        assert [(n, b) for n, _, b in numbered] == [(str(k + 1), b) for k, (_, _, b) in enumerate(held)]
        for name, _ in files:
            os.remove(name)
        split += 1
    assert split > 20


def test_pieces_refuse_what_the_program_refuses():
    scale = read(next(f for f in corpus_files() if f.endswith("test-c-major-scale.mid")))
    with pytest.raises(tracksnip.Error, match="^-every needs a length"):
        tracksnip.pieces(scale, "10")
    silence = b"MThd\0\0\0\6\0\1\0\1\1\xe0MTrk\0\0\0\6\x81\x9c\x20\xff\x2f\0"  # 20000 ticks
    with pytest.raises(tracksnip.Error, match=r"^-every 1ticks makes 20000 pieces; at most 10000 \(raise it"):
        tracksnip.pieces(silence, "1ticks")
    assert len(tracksnip.pieces(silence, "1ticks", max_pieces=20000)) == 20000
    with pytest.raises(tracksnip.Error, match=r"^-every 10ticks makes 2000 pieces; at most 1999 \(raise it"):
        tracksnip.pieces(silence, "10ticks", max_pieces=1999)
