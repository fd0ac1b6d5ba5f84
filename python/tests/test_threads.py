"""Cuts in eight threads at once (the GIL released during those of the larger inputs and of the
files) give what the same cuts give one after another: in memory, and from file to file."""
from concurrent.futures import ThreadPoolExecutor

import pytest

import tracksnip
from conftest import OPTION_SETS, corpus_files, read

SOME_SETS = [keywords for keywords, _ in OPTION_SETS[::3]]
ROUNDS = 3


def cut_outcome(job):
    data, keywords = job
    try:
        return tracksnip.cut(data, **keywords)
    except tracksnip.Error as e:
        return str(e)


@pytest.mark.filterwarnings("ignore::tracksnip.Warning")
def test_threads_cut_in_memory_as_one_thread_does():
    jobs = [(read(src), keywords) for src in corpus_files() for keywords in SOME_SETS] * ROUNDS
    serial = [cut_outcome(job) for job in jobs]
    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(cut_outcome, jobs)) == serial


def cut_file_outcome(job):
    src, dst, keywords = job
    try:
        return tracksnip.cut_file(src, dst, **keywords), dst.read_bytes()
    except tracksnip.Error as e:
        return str(e), dst.exists()


@pytest.mark.filterwarnings("ignore::tracksnip.Warning")
def test_threads_cut_files_as_one_thread_does(tmp_path):
    def jobs(name):
        folder = tmp_path / name
        folder.mkdir()
        cuts = [(src, keywords) for src in corpus_files() for keywords in SOME_SETS]
        return [(src, folder / ("%d.mid" % n), keywords) for n, (src, keywords) in enumerate(cuts)]

    serial = list(map(cut_file_outcome, jobs("serial")))
    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(cut_file_outcome, jobs("threads"))) == serial
