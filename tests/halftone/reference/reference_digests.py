#!/usr/bin/env python3
"""The digests of tests/halftone/ReferenceResultsTest.cpp, made from the methods' integer rules.

Plain loops in Python, written from the rules rather than from the C++ code: the threshold matrices
are built from Bayer's index matrices (the 3x3 one is its own definition), the palettes from their
rules, and every method visits the pixels in raster order, adding each share where it lands.
Division truncates toward zero (tdiv); >> rounds toward minus infinity, as in C++.

    python3 tests/halftone/reference/reference_digests.py

prints one line per row of the test's table, "name 0x...", the picture's own digest first; with
--check FILE it compares them with the digests FILE holds (the test's source) and exits 1 on any
difference. It takes a few seconds.
"""

import re
import sys

WIDTH, HEIGHT = 67, 41


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def picture():
    """Ramps in blue and green, noise in red, white bands across, blue-free bands down."""
    state = 2024
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            state = (state * 1664525 + 1013904223) % 2**32
            p = [x * 255 // (WIDTH - 1), y * 255 // (HEIGHT - 1), state >> 24]
            if y % 9 == 4:
                p = [255, 255, 255]
            if x % 11 == 5:
                p[0] = 0
            row.append(p)
        rows.append(row)
    return rows


def digest(rows):
    """64-bit FNV-1a over the bytes in raster order, blue, green, red within a pixel."""
    h = 0xCBF29CE484222325
    for row in rows:
        for pixel in row:
            for v in pixel:
                h = ((h ^ v) * 0x100000001B3) % 2**64
    return h


# ---- Tables --------------------------------------------------------------------------------------

def bayer(n):
    """Bayer's index matrix, [row][column]: Bayer(2k)[i][j] = 4 Bayer(k)[i mod k][j mod k] + Bayer2[i div k][j div k]."""
    b2 = [[0, 2], [3, 1]]
    if n == 2:
        return b2
    k = n // 2
    small = bayer(k)
    return [[4 * small[i % k][j % k] + b2[i // k][j // k] for j in range(n)] for i in range(n)]


def column_first(rows_by_y):
    """A table indexed [x][y] from values given [y][x]."""
    n = len(rows_by_y)
    return [[rows_by_y[y][x] for y in range(n)] for x in range(n)]


B2, B4, B8, B16 = bayer(2), bayer(4), bayer(8), bayer(16)
THRESHOLD = {
    2: column_first([[[51, 102, 153, 206][B2[y][x]] for x in range(2)] for y in range(2)]),
    3: [[181, 231, 131], [50, 25, 100], [156, 75, 206]],
    4: column_first([[15 * (B4[y][x] + 1) for x in range(4)] for y in range(4)]),
    8: column_first([[4 * B8[x][y] for x in range(8)] for y in range(8)]),
    16: column_first([[B16[y][x] - (B16[y][x] >= 128) for x in range(16)] for y in range(16)]),
}
T16 = THRESHOLD[16]

PALETTE = {
    4: [85 * i for i in range(4)],
    8: [36 * i for i in range(7)] + [255],
    16: [17 * i for i in range(16)],
    32: [8 * i for i in range(9)] + [8 * (i + 1) for i in range(9, 31)] + [255],
    64: [4 * i for i in range(31)] + [126, 130] + [4 * (i + 1) for i in range(33, 63)] + [255],
}


# ---- Threshold methods ---------------------------------------------------------------------------

def ordered_mono(rows, n):
    for y, row in enumerate(rows):
        for x, p in enumerate(row):
            v = 255 if sum(p) // 3 >= THRESHOLD[n][x % n][y % n] else 0
            row[x] = [v, v, v]


def ordered_rgb(rows, channel):
    for y, row in enumerate(rows):
        for x, p in enumerate(row):
            row[x] = [channel(c, T16[x % 16][y % 16]) for c in p]


def ordered_fixed(d, offset, s, k):
    return lambda c, t: min(max(tdiv(c + tdiv(t, d) + offset, s), 0), k) * s


def ordered_n(n):
    s = 256 // n
    return lambda c, t: min(min(max(tdiv(c + tdiv(t, n), s), 0), n) * s, 255)


# ---- Error diffusion -----------------------------------------------------------------------------

LIMIT = 1 << 30
FLOYD_STEINBERG = [(1, 0, 7), (-1, 1, 3), (0, 1, 5), (1, 1, 1)], 4
SIERRA = [(1, 0, 5), (2, 0, 3), (-2, 1, 2), (-1, 1, 4), (0, 1, 5), (1, 1, 4), (2, 1, 2),
          (-1, 2, 2), (0, 2, 3), (1, 2, 2)], 5
SIERRA_LITE = [(1, 0, 2), (-1, 1, 1), (0, 1, 1)], 2


def limit(e):
    return max(-LIMIT, min(LIMIT, e))


def diffuse(rows, channels, value_of, quantize, share, read, filter_):
    """Raster order; each channel's error goes to the taps inside the picture, share(e, w, shift) each."""
    taps, shift = filter_
    planes = [[[0] * WIDTH for _ in range(HEIGHT)] for _ in range(channels)]
    for y, row in enumerate(rows):
        for x, p in enumerate(row):
            out = []
            for c in range(channels):
                value = value_of(p, c) + read(planes[c][y][x])
                output = quantize(value)
                out.append(output)
                error = value - output
                for dx, dy, w in taps:
                    if 0 <= x + dx < WIDTH and y + dy < HEIGHT:
                        planes[c][y + dy][x + dx] += share(error, w, shift)
            row[x] = out * 3 if channels == 1 else out


def scaled(e, w, shift):
    """In 256ths, unrounded; the entry is read once as entry >> 8."""
    return e * (w * 256 >> shift)


def rounded(e, w, shift):
    """Each share rounded down on its own, from the error held within +-2^30."""
    return (limit(e) * w * 256 >> shift) >> 8


def threshold(v):
    return 255 if v >= 128 else 0


def palette(levels):
    shift = {4: 6, 8: 5, 16: 4, 32: 3, 64: 2}[levels]
    return lambda v: PALETTE[levels][min(max(v, 0), 255) >> shift]


def level_rule(n):
    step = 256 // n
    return lambda v: min(min(max(tdiv(v, step), 0), n) * step, 255)


def gray(p, c):
    return sum(p) // 3


def channel(p, c):
    return p[c]


def fs_scaled(quantize, channels=3, value_of=channel):
    return lambda rows: diffuse(rows, channels, value_of, quantize, scaled, lambda e: e >> 8,
                                FLOYD_STEINBERG)


def rounded_method(filter_, quantize, channels=3, value_of=channel):
    return lambda rows: diffuse(rows, channels, value_of, quantize, rounded, lambda e: e, filter_)


METHODS = (
    [(f"OrderedMono{n}x{n}", lambda rows, n=n: ordered_mono(rows, n)) for n in (2, 3, 4, 8, 16)]
    + [("OrderedRgb3Bit", lambda rows: ordered_rgb(rows, lambda c, t: 255 if c > t else 0))]
    + [(f"OrderedRgb{bits}Bit", lambda rows, a=a: ordered_rgb(rows, ordered_fixed(*a)))
       for bits, a in ((6, (3, 0, 85, 3)), (9, (7, -2, 36, 7)), (12, (15, 0, 17, 15)),
                       (15, (31, 0, 8, 31)), (18, (63, 0, 4, 63)))]
    + [(f"OrderedRgbN {n}", lambda rows, n=n: ordered_rgb(rows, ordered_n(n))) for n in (1, 5, 7, 129)]
    + [("FloydSteinbergMono", fs_scaled(threshold, 1, gray)),
       ("FloydSteinbergRgb3Bit", fs_scaled(threshold))]
    + [(f"FloydSteinbergRgb{bits}Bit", fs_scaled(palette(levels)))
       for bits, levels in ((6, 4), (9, 8), (12, 16), (15, 32), (18, 64))]
    + [(f"FloydSteinbergRgbN {n}", rounded_method(FLOYD_STEINBERG, level_rule(n)))
       for n in (1, 2, 5, 7, 129)]
    + [("SierraMono", rounded_method(SIERRA, threshold, 1, gray)),
       ("SierraLiteMono", rounded_method(SIERRA_LITE, threshold, 1, gray))]
    + [(f"SierraRgbN {n}", rounded_method(SIERRA, level_rule(n))) for n in (1, 2, 5, 7, 129)]
)


def digests():
    yield "picture", digest(picture())
    for name, method in METHODS:
        rows = picture()
        method(rows)
        yield name, digest(rows)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as source:
            text = source.read()
        # {"NAME", function, 0xDIGEST} rows, and the picture's own ASSERT.
        held = dict(re.findall(r'\{"([^"]+)",[^{}]*?(0x[0-9a-f]{16})\}', text))
        held["picture"] = re.search(r"Hex\(Digest\(input\)\), Hex\((0x[0-9a-f]{16})\)", text).group(1)
        made = {name: f"{value:#018x}" for name, value in digests()}
        wrong = sorted(n for n in made.keys() | held.keys() if made.get(n) != held.get(n))
        for name in wrong:
            print(f"{name}: made {made.get(name, 'none')}, held {held.get(name, 'none')}")
        print(f"{len(made) - len(wrong)} of {len(made)} digests agree")
        sys.exit(1 if wrong else 0)
    for name, value in digests():
        print(f"{name} {value:#018x}")


if __name__ == "__main__":
    main()
