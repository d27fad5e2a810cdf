"""The README's Dask example on a local cluster of two worker processes: every output holds the
pixels quenby-render -j writes for the same files. The files themselves may differ: the tool
knows the method, and gives a PNG palette every colour the method can write, where the module
writes the colours the pixels hold."""
import os
import pathlib
import subprocess
import sys

import numpy
import pytest

import quenby

distributed = pytest.importorskip("distributed")

sys.path.insert(0, str(pathlib.Path(__file__).parents[2] / "examples" / "dask"))
import render_folder  # noqa: E402

HERE = pathlib.Path(__file__).parent


def test_a_folder_over_two_workers_is_what_the_tool_writes(tmp_path):
    pictures, reference, out = (tmp_path / name for name in ("pictures", "reference", "out"))
    for folder in (pictures, reference, out):
        folder.mkdir()
    subprocess.run([sys.executable, HERE / "make_pictures.py", pictures, "12"], check=True)
    sources = sorted(str(p) for p in pictures.glob("*.ppm"))
    subprocess.run([os.environ["QUENBY_RENDER"], "-j", "4", "-m", "sierra-rgb-n", "-l", "3",
                    "-o", reference, *sources], check=True)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        written = render_folder.render_folder(client, sources, str(out), "sierra-rgb-n", 3)
    assert len(written) == 12
    for path in written:
        expected = reference / pathlib.Path(path).name
        assert numpy.array_equal(quenby.read(path), quenby.read(expected)), path
