"""What the module's tests share: the command-line tool they are held against, and pictures."""
import os
import subprocess

import numpy
import pytest


def test_picture(height, width, seed=1):
    """Noise over gradients: every method meets flat runs, edges and every value."""
    rng = numpy.random.default_rng(seed)
    y, x = numpy.mgrid[0:height, 0:width]
    gradient = numpy.stack([x * 255 // max(1, width - 1), y * 255 // max(1, height - 1),
                            (x + y) * 255 // max(1, width + height - 2)], axis=-1)
    noise = rng.integers(-40, 41, size=(height, width, 3))
    return numpy.clip(gradient + noise, 0, 255).astype(numpy.uint8)


test_picture.__test__ = False


def write_ppm(path, pixels):
    """A binary PPM by hand, so that the tool's input does not go through the module's writer."""
    height, width, _ = pixels.shape
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        out.write(numpy.ascontiguousarray(pixels).tobytes())


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields = data.split(maxsplit=4)
    assert fields[0] == b"P6" and fields[3] == b"255", path
    width, height = int(fields[1]), int(fields[2])
    pixels = numpy.frombuffer(fields[4], dtype=numpy.uint8)
    assert pixels.size == width * height * 3, path
    return pixels.reshape(height, width, 3)


@pytest.fixture(scope="session")
def cli():
    """Runs quenby-render with arguments; returns (exit code, standard output, standard error)."""
    program = os.environ["QUENBY_RENDER"]

    def run(*args, env=None):
        done = subprocess.run([program, *map(str, args)], capture_output=True, text=True,
                              env=env, check=False)
        return done.returncode, done.stdout, done.stderr

    return run


def told(stderr):
    """The tool's one message, without its name."""
    lines = [line for line in stderr.splitlines() if line.startswith("quenby-render: ")]
    assert len(lines) == 1, stderr
    return lines[0][len("quenby-render: "):]
