"""render() and figures() against quenby-render, for every method of the table."""
import json
import subprocess
import sys
import math
import threading
import time

import numpy
import pytest

import quenby
from conftest import read_ppm, test_picture, write_ppm

# Level counts at both ends and between; all methods once with the gray pass.
RUNS = [(6, False), (1, False), (256, False), (6, True)]


@pytest.fixture(scope="module")
def picture():
    return test_picture(37, 53)


@pytest.fixture(scope="module", params=RUNS, ids=lambda run: f"levels{run[0]}-gray{run[1]}")
def cli_run(request, cli, picture, tmp_path_factory):
    """Every method through the tool with --metrics --json: its records, each with its output."""
    levels, gray = request.param
    folder = tmp_path_factory.mktemp("cli")
    source = folder / "in.ppm"
    write_ppm(source, picture)
    args = ["-m", "all", "-l", levels, "--format", "ppm", "-o", folder / "out", "--json"]
    code, out, err = cli(*args, *(["--gray"] if gray else []), source)
    assert code == 0, err
    records = [json.loads(line) for line in out.splitlines()]
    assert len(records) == len(quenby.methods())
    return levels, gray, records


def test_every_method_matches_the_tool_bytes_and_figures(picture, cli_run):
    levels, gray, records = cli_run
    by_code = {record["code"]: record for record in records}
    for method in quenby.methods():
        record = by_code[method.code]
        result = quenby.render(picture, method.code, levels if method.takes_levels else None,
                               gray=gray)
        assert numpy.array_equal(result, read_ppm(record["output"])), record["method"]
        figures = quenby.figures(picture, result, gray=gray)
        for key, decimals in (("psnr", 6), ("eye_psnr", 6), ("ssim", 8), ("tone", 6)):
            if record[key] is None:
                assert figures[key] == math.inf, (record["method"], key)
            else:
                assert figures[key] == pytest.approx(record[key], abs=0.6 * 10 ** -decimals), (
                    record["method"], key)
        assert figures["colours"] == record["colours"], record["method"]
        assert figures["reference"] == record["reference"], record["method"]


def test_methods_are_the_table_and_found_by_each_name():
    methods = quenby.methods()
    assert [m.code for m in methods] == sorted({m.code for m in methods})
    for method in methods:
        for key in (method.code, method.name, method.short_name, method):
            assert quenby.find_method(key).code == method.code
        assert method.kind in ("threshold", "diffusion")
        assert method.output in ("black-and-white", "per-channel")
        assert method.caption and method.description


def test_any_strides_give_the_contiguous_result():
    base = test_picture(29, 31, seed=2)
    views = {
        "reversed": base[::-1, ::-1],
        "fortran": numpy.asfortranarray(base),
        "every other": test_picture(58, 62, seed=2)[::2, ::2],
        "channels from planes": numpy.ascontiguousarray(base.transpose(2, 0, 1)).transpose(1, 2, 0),
        "read only": numpy.frombuffer(base.tobytes(), dtype=numpy.uint8).reshape(base.shape),
    }
    for method in quenby.methods():
        levels = 5 if method.takes_levels else None
        for name, view in views.items():
            kept = view.copy()
            expected = quenby.render(numpy.ascontiguousarray(view), method, levels)
            assert numpy.array_equal(quenby.render(view, method, levels), expected), (method, name)
            assert numpy.array_equal(view, kept), (method, name)  # the input is left alone


def test_output_does_not_depend_on_the_thread_count():
    # Tall enough for many bands on every pool.
    picture = test_picture(331, 97, seed=3)
    for method in quenby.methods():
        levels = 6 if method.takes_levels else None
        one = quenby.render(picture, method, levels, threads=1)
        for threads in (2, 3, 8):
            assert numpy.array_equal(quenby.render(picture, method, levels, threads=threads),
                                     one), (method, threads)
        figures = quenby.figures(picture, one, threads=1)
        assert quenby.figures(picture, one, threads=5) == figures, method


def test_another_python_thread_runs_during_a_render():
    picture = test_picture(2048, 2048, seed=4)
    ticks, spans = [], []

    def render():
        for _ in range(4):
            start = time.monotonic()
            quenby.render(picture, "fs", threads=1)
            spans.append((start, time.monotonic()))

    worker = threading.Thread(target=render)
    worker.start()
    while worker.is_alive():
        ticks.append(time.monotonic())
        time.sleep(0.001)
    worker.join()
    # Held, the GIL would let no tick fall inside a render but near its ends.
    inside = [t for t in ticks for start, end in spans
              if start + 0.1 * (end - start) < t < end - 0.1 * (end - start)]
    assert len(inside) >= 8, (len(inside), spans)


WITH = next(m for m in quenby.methods() if m.takes_levels)
WITHOUT = next(m for m in quenby.methods() if not m.takes_levels)
GOOD = test_picture(4, 5)

# (what is wrong, the call's arguments, the exception, words its message must hold)
BAD_CALLS = [
    ("a list", ([[[0, 0, 0]]], WITHOUT.code), TypeError, "numpy"),
    ("floats", (GOOD.astype(numpy.float64), WITHOUT.code), TypeError, "uint8"),
    ("16-bit values", (GOOD.astype(numpy.uint16), WITHOUT.code), TypeError, "uint8"),
    ("signed bytes", (GOOD.astype(numpy.int8), WITHOUT.code), TypeError, "uint8"),
    ("2-D", (GOOD[:, :, 0], WITHOUT.code), ValueError, "height x width x 3"),
    ("4 channels", (numpy.zeros((4, 5, 4), numpy.uint8), WITHOUT.code), ValueError, "alpha"),
    ("1 channel", (GOOD[:, :, :1], WITHOUT.code), ValueError, "(4, 5, 1)"),
    ("no rows", (GOOD[:0], WITHOUT.code), ValueError, "no pixels"),
    ("no columns", (GOOD[:, :0], WITHOUT.code), ValueError, "no pixels"),
    ("unknown name", (GOOD, "no-such-method"), ValueError, "unknown method 'no-such-method'"),
    ("unknown code", (GOOD, 99999), ValueError, "unknown method 99999"),
    ("a float method", (GOOD, 1.5), TypeError, "method must be"),
    ("levels missing", (GOOD, WITH.code), ValueError, "needs levels"),
    ("levels 0", (GOOD, WITH.code, 0), ValueError, "from 1 to 256, not 0"),
    ("levels 257", (GOOD, WITH.code, 257), ValueError, "from 1 to 256, not 257"),
    ("levels as text", (GOOD, WITH.code, "6"), TypeError, "levels must be"),
    ("levels not taken", (GOOD, WITHOUT.code, 6), ValueError, "takes no levels"),
    ("levels huge", (GOOD, WITH.code, 2 ** 80), ValueError, "from 1 to 256, not 1208925819614629174706176"),
    ("levels a bool", (GOOD, WITH.code, True), TypeError, "levels must be"),
    ("levels a float", (GOOD, WITH.code, 6.0), TypeError, "levels must be"),
]


@pytest.mark.parametrize("case", BAD_CALLS, ids=[case[0] for case in BAD_CALLS])
def test_bad_input_raises_a_clear_exception(case):
    _, args, exception, words = case
    with pytest.raises(exception) as raised:
        quenby.render(*args)
    assert words in str(raised.value)


@pytest.mark.parametrize("threads", [0, -1, 257])
def test_thread_counts_out_of_range_are_refused(threads):
    with pytest.raises(ValueError, match="threads must be"):
        quenby.render(GOOD, WITHOUT.code, threads=threads)


def test_quenby_threads_is_honoured(monkeypatch):
    monkeypatch.setenv("QUENBY_THREADS", "lots")
    with pytest.raises(ValueError, match="QUENBY_THREADS"):
        quenby.render(GOOD, WITHOUT.code)
    # An argument says more than the variable.
    assert quenby.render(GOOD, WITHOUT.code, threads=2).shape == GOOD.shape
    monkeypatch.setenv("QUENBY_THREADS", "3")
    assert numpy.array_equal(quenby.render(GOOD, WITHOUT.code),
                             quenby.render(GOOD, WITHOUT.code, threads=1))


FORKED = """
import os, sys, numpy, quenby
picture = numpy.arange(300 * 200 * 3, dtype=numpy.uint32).astype(numpy.uint8).reshape(300, 200, 3)
expected = quenby.render(picture, "fs", threads=4)  # the parent's pool, kept
child = os.fork()
if child == 0:
    same = numpy.array_equal(quenby.render(picture, "fs", threads=4), expected)
    sys.exit(0 if same else 3)  # through the interpreter's whole exit, the kept pool's included
_, status = os.waitpid(child, 0)
sys.exit(os.waitstatus_to_exitcode(status))
"""


def test_a_forked_process_renders_and_exits():
    """The pool a thread keeps between calls has no workers in a forked child."""
    done = subprocess.run([sys.executable, "-c", FORKED], timeout=120, check=False)
    assert done.returncode == 0


def test_numpy_integers_are_codes_and_counts():
    expected = quenby.render(GOOD, WITH.code, 6)
    assert numpy.array_equal(quenby.render(GOOD, numpy.int32(WITH.code), numpy.uint8(6)), expected)


def test_figures_refuse_pictures_of_two_sizes():
    with pytest.raises(ValueError, match="same size"):
        quenby.figures(GOOD, GOOD[:3])


def test_the_stubs_name_what_the_module_offers():
    import ast
    import pathlib

    stub = ast.parse((pathlib.Path(quenby.__file__).parent / "__init__.pyi").read_text())
    stubbed = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert set(quenby.__all__) <= stubbed
    assert {name for name in stubbed if name != "Figures"} == set(quenby.__all__)


def test_help_explains_render():
    for words in ("uint8", "levels", "threads", "quenby-render", "ValueError"):
        assert words in quenby.render.__doc__
