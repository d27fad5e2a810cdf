"""render() and figures() against quenby-render, for every method of the table."""
import json
import os
import subprocess
import sys
import math
import threading
import time

import numpy
import pytest

import quenby
from conftest import read_ppm, test_picture, told, write_ppm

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
    assert len(records) == len(UNPALETTED)
    return levels, gray, records


# The palette the palette methods are given when a test does not try palettes: measured, so that
# it has device colours.
PALETTE = "acep7-measured"
UNPALETTED = [m for m in quenby.methods() if not m.needs_palette]


def arguments(method, levels=6):
    """render()'s arguments beyond the picture for a method: its level count and palette."""
    return {"method": method, "levels": levels if method.takes_levels else None,
            **({"palette": PALETTE} if method.needs_palette else {})}


def test_every_method_matches_the_tool_bytes_and_figures(picture, cli_run):
    levels, gray, records = cli_run
    by_code = {record["code"]: record for record in records}
    for method in UNPALETTED:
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


def stubbed_render_keywords():
    import ast
    import pathlib

    stub = ast.parse((pathlib.Path(quenby.__file__).parent / "__init__.pyi").read_text())
    render = next(node for node in stub.body
                  if isinstance(node, ast.FunctionDef) and node.name == "render")
    return {argument.arg for argument in render.args.kwonlyargs}


# Each option as render() takes it and as the tool does: the options that carry a value, theirs.
VALUES = {"strength": 60}
TAKEN = sorted({option for method in quenby.methods() for option in method.options})
# Every option, taken by some method or by none yet.
OPTIONS = sorted(stubbed_render_keywords() - {"palette"})


def cli_outputs(cli, picture, folder, *args):
    """Every method of -m all (the palette methods with PALETTE) through the tool: code -> output."""
    source = folder / "in.ppm"
    write_ppm(source, picture)
    code, out, err = cli("-m", "all", "-l", 6, "--palette", PALETTE, "--format", "ppm", "-o",
                         folder / "out", "--json", *args, source)
    assert code == 0, err
    return {record["code"]: read_ppm(record["output"])
            for record in map(json.loads, out.splitlines())}


@pytest.mark.parametrize("option", TAKEN)
def test_each_option_a_method_takes_matches_the_tool(cli, picture, tmp_path, option):
    value = VALUES.get(option, True)
    flag = [f"--{option}"] + ([value] if option in VALUES else [])
    outputs = cli_outputs(cli, picture, tmp_path, *flag)
    for method in [m for m in quenby.methods() if option in m.options]:
        result = quenby.render(picture, **arguments(method), **{option: value})
        assert numpy.array_equal(result, outputs[method.code]), (method, option)


def test_options_a_method_does_not_take_are_refused_in_the_tools_words(cli):
    assert set(TAKEN) <= set(OPTIONS)
    for method in quenby.methods():
        for option in set(OPTIONS) - set(method.options):
            value = VALUES.get(option, True)
            flag = [f"--{option}"] + ([value] if option in VALUES else [])
            given = {"-l": 6} if method.takes_levels else {}
            if method.needs_palette:
                given["--palette"] = PALETTE
            code, _, err = cli("-m", method.code, *[a for kv in given.items() for a in kv], *flag,
                               "in.ppm", "out.ppm")
            with pytest.raises(ValueError) as raised:
                quenby.render(GOOD, **arguments(method), **{option: value})
            assert str(raised.value) == f"--{option}: {method.name} does not take it"
            # The tool refuses it too; --device without a palette method it refuses for that.
            assert code != 0, (method, option)
            if "does not take it" in told(err):
                assert str(raised.value) == told(err), (method, option)


def test_palettes_by_name_file_and_colours_match_the_tool(cli, picture, tmp_path):
    colours = [(0, 0, 0), (255, 255, 255), (200, 30, 40), (20, 90, 220), (250, 220, 0)]
    hex_list = tmp_path / "five.txt"
    hex_list.write_text("".join("#%02x%02x%02x\n" % colour for colour in colours))
    painted = [m for m in quenby.methods() if m.needs_palette]
    assert painted
    for name, given in (("acep7", "acep7"), ("file", hex_list)):
        folder = tmp_path / name
        folder.mkdir()
        source = folder / "in.ppm"
        write_ppm(source, picture)
        code, out, err = cli("-m", ",".join(m.short_name for m in painted), "--palette", given,
                             "--format", "ppm", "-o", folder, "--json", source)
        assert code == 0, err
        outputs = {r["code"]: read_ppm(r["output"]) for r in map(json.loads, out.splitlines())}
        for method in painted:
            result = quenby.render(picture, method, palette=given)
            assert numpy.array_equal(result, outputs[method.code]), (method, name)
            if name == "file":
                for as_colours in (colours, numpy.array(colours, numpy.uint8)):
                    assert numpy.array_equal(quenby.render(picture, method, palette=as_colours),
                                             result), method


def test_palette_refusals_are_the_tools():
    painted = next(m for m in quenby.methods() if m.needs_palette)
    # (render()'s keywords, the tool's arguments)
    cases = [({}, []), ({"device": True}, ["--device"]),
             ({"palette": "acep7", "device": True}, ["--palette", "acep7", "--device"])]
    for keywords, args in cases:
        done = subprocess.run([os.environ["QUENBY_RENDER"], "-m", painted.short_name, *args,
                               "in.ppm", "out.ppm"], capture_output=True, text=True, check=False)
        with pytest.raises(ValueError) as raised:
            quenby.render(GOOD, painted, **keywords)
        assert str(raised.value) == told(done.stderr), keywords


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
        # The luma gray's pixels are reversed into the work image's order, the others' copied.
        for luma in {False, "luma" in method.options}:
            for name, view in views.items():
                kept = view.copy()
                expected = quenby.render(numpy.ascontiguousarray(view), **arguments(method, 5),
                                         luma=luma)
                assert numpy.array_equal(quenby.render(view, **arguments(method, 5), luma=luma),
                                         expected), (method, name)
                assert numpy.array_equal(view, kept), (method, name)  # the input is left alone


def test_output_does_not_depend_on_the_thread_count():
    # Tall enough for many bands on every pool.
    picture = test_picture(331, 97, seed=3)
    for method in quenby.methods():
        one = quenby.render(picture, **arguments(method), threads=1)
        for threads in (2, 3, 8):
            assert numpy.array_equal(quenby.render(picture, **arguments(method), threads=threads),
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
WITHOUT = next(m for m in UNPALETTED if not m.takes_levels)
STRONG = next(m for m in quenby.methods() if "strength" in m.options)
PAINTED = next(m for m in quenby.methods() if m.needs_palette)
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
    ("strength 101", (GOOD, STRONG, None, False, None, {"strength": 101}), ValueError,
     "from 0 to 100, not 101"),
    ("strength -1", (GOOD, STRONG, None, False, None, {"strength": -1}), ValueError,
     "from 0 to 100, not -1"),
    ("strength a float", (GOOD, STRONG, None, False, None, {"strength": 50.0}), TypeError,
     "strength must be a whole number"),
    ("a flag as 1", (GOOD, STRONG, None, False, None, {"linear": 1}), TypeError,
     "linear must be True or False"),
    ("an unknown keyword", (GOOD, STRONG, None, False, None, {"strenght": 50}), TypeError,
     "'strenght' (it takes palette, "),
    ("an option without a method", (GOOD, None, None, False, None, {"strength": 50}),
     ValueError, "strength needs a method"),
    ("a palette not taken", (GOOD, WITHOUT, None, False, None, {"palette": "bw"}), ValueError,
     f"--palette: {WITHOUT.name} does not take it"),
    ("an unknown palette", (GOOD, PAINTED, None, False, None, {"palette": "no-such.gpl"}),
     FileNotFoundError, "--palette: no-such.gpl"),
    ("a palette of no colours", (GOOD, PAINTED, None, False, None, {"palette": []}), ValueError,
     "1 to 256 colours"),
    ("a palette of 257 colours", (GOOD, PAINTED, None, False, None,
                                  {"palette": numpy.zeros((257, 3), numpy.uint8)}), ValueError,
     "1 to 256 colours"),
    ("a palette of pairs", (GOOD, PAINTED, None, False, None, {"palette": [(0, 0)]}), ValueError,
     "shape (1, 2)"),
    ("a palette value 256", (GOOD, PAINTED, None, False, None, {"palette": [(0, 256, 0)]}),
     ValueError, "colour 0 has 256"),
    ("a palette value -1", (GOOD, PAINTED, None, False, None, {"palette": [(0, 0, -1)]}),
     ValueError, "colour 0 has -1"),
    ("a palette of floats", (GOOD, PAINTED, None, False, None, {"palette": [(0.5, 0, 0)]}),
     TypeError, "values 0 to 255"),
]


@pytest.mark.parametrize("case", BAD_CALLS, ids=[case[0] for case in BAD_CALLS])
def test_bad_input_raises_a_clear_exception(case):
    _, args, exception, words = case
    keywords = args[-1] if isinstance(args[-1], dict) else {}
    with pytest.raises(exception) as raised:
        quenby.render(*args[:len(args) - bool(keywords)], **keywords)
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
    for words in ("uint8", "levels", "threads", "palette", *OPTIONS, "quenby-render", "ValueError"):
        assert words in quenby.render.__doc__
