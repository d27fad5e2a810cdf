#!/usr/bin/python3
"""The Python module against Pillow's own dithering, on the same 4096 x 4096 RGB array.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_vs_pillow.py [--size N] [--runs K]

Each time is the whole call, the median of K rounds (default 7) in which every case runs once
in turn, so that the load of a shared machine falls on all of them alike: for Pillow, Image.convert('1') (Floyd-Steinberg
to black and white) and Image.quantize(palette=..., dither=FLOYDSTEINBERG) onto the 8 colours of
one bit per channel, from a PIL image already made; for the module, quenby.render from the numpy
array to a new numpy array, conversions included, on its default threads and on one. The module's
methods are the like-for-like ones: fs (black and white) and fs-rgb-3bit (8 colours)."""
import argparse
import os
import statistics
import time

import numpy
from PIL import Image

import quenby


def draw_picture(size):
    """A photo-like picture: smooth ramps per channel with a little noise."""
    rng = numpy.random.default_rng(7)
    y, x = numpy.mgrid[0:size, 0:size].astype(numpy.float32) / (size - 1)
    base = numpy.stack([x, y, (x + y) / 2], axis=-1) * 235 + 10
    noise = rng.normal(0, 12, size=(size, size, 1)).astype(numpy.float32)
    return numpy.clip(base + noise, 0, 255).astype(numpy.uint8)


def medians(runs, calls):
    """The median time of each call over runs rounds, the calls alternated within each round."""
    times = [[] for _ in calls]
    for _ in range(runs):
        for call, kept in zip(calls, times):
            start = time.perf_counter()
            call()
            kept.append(time.perf_counter() - start)
    return [statistics.median(kept) for kept in times]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=4096)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()

    pixels = draw_picture(args.size)
    image = Image.fromarray(pixels)
    palette = Image.new("P", (1, 1))
    corners = [c for i in range(8) for c in ((i >> 2) * 255, ((i >> 1) & 1) * 255, (i & 1) * 255)]
    palette.putpalette(corners + [0] * (768 - len(corners)))

    cases = [
        ("black and white", lambda: image.convert("1"), "fs"),
        ("8 colours", lambda: image.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG),
         "fs-rgb-3bit"),
    ]
    print(f"{args.size} x {args.size} RGB, median of {args.runs}, "
          f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}")
    print(f"{'case':<16} {'Pillow':>9} {'quenby':>9} {'ratio':>6} {'1 thread':>9} {'ratio':>6}")
    for name, pillow, method in cases:
        pillow_s, quenby_s, single_s = medians(args.runs, [
            pillow, lambda: quenby.render(pixels, method),
            lambda: quenby.render(pixels, method, threads=1)])
        print(f"{name:<16} {pillow_s * 1e3:7.1f}ms {quenby_s * 1e3:7.1f}ms {pillow_s / quenby_s:5.1f}x"
              f" {single_s * 1e3:7.1f}ms {pillow_s / single_s:5.1f}x")


if __name__ == "__main__":
    main()
