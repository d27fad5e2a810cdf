#!/usr/bin/env python3
"""The quality figures of RESULT.bmp against INPUT.bmp, evaluated in double precision with numpy
straight from their definitions in the README: the low-pass filter as an 11 x 11 window of
products of weights over edge-padded pictures, variances and covariance as weighted squared
deviations from the local mean. It is slow and independent of quality/, to check it by.

Usage: bench/figures_reference.py INPUT.bmp RESULT.bmp  (24-bit BMP files of the same size)
Prints: psnr eye_psnr ssim tone colours, tab-separated, with 17 significant digits."""
import struct
import sys

import numpy as np


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        sys.exit(f"{path}: not a BMP file")
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        sys.exit(f"{path}: not a bottom-up 24-bit BMP file")
    stride = (width * 3 + 3) & ~3
    rows = np.frombuffer(data, np.uint8, stride * height, offset).reshape(height, stride)
    bgr = rows[::-1, : width * 3].reshape(height, width, 3)
    return bgr[:, :, ::-1].astype(np.float64)  # R, G, B


def weights():
    k = np.arange(-5, 6, dtype=np.float64)
    w = np.exp(-k * k / (2 * 1.5 * 1.5))
    return w / w.sum()


def windows(plane):
    """Yields (weight, shifted plane) for the 121 offsets of the window, edges repeated."""
    w = weights()
    h, wd = plane.shape
    padded = np.pad(plane, 5, mode="edge")
    for i in range(11):
        for j in range(11):
            yield w[i] * w[j], padded[i : i + h, j : j + wd]


def low_pass(plane):
    out = np.zeros_like(plane)
    for weight, shifted in windows(plane):
        out += weight * shifted
    return out


def luma(rgb):
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


def psnr(mse):
    return float("inf") if mse == 0 else 10 * np.log10(255.0 * 255.0 / mse)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    a, b = read_bmp(sys.argv[1]), read_bmp(sys.argv[2])
    if a.shape != b.shape:
        sys.exit("the pictures differ in size")
    low_a = np.stack([low_pass(a[..., c]) for c in range(3)], axis=-1)
    low_b = np.stack([low_pass(b[..., c]) for c in range(3)], axis=-1)
    x, y = luma(low_a), luma(low_b)
    mx, my = low_pass(x), low_pass(y)
    vx, vy, cov = np.zeros_like(x), np.zeros_like(x), np.zeros_like(x)
    for (weight, sx), (_, sy) in zip(windows(x), windows(y)):
        vx += weight * (sx - mx) ** 2
        vy += weight * (sy - my) ** 2
        cov += weight * (sx - mx) * (sy - my)
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    ssim = ((2 * mx * my + c1) * (2 * cov + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2))
    colours = len(np.unique(b.astype(np.uint32) @ np.array([1 << 16, 1 << 8, 1], np.uint32)))
    figures = [psnr(np.mean((b - a) ** 2)), psnr(np.mean((low_b - low_a) ** 2)), ssim.mean(),
               luma(b).mean() - luma(a).mean(), colours]
    print("\t".join(f"{v:.17g}" for v in figures))


if __name__ == "__main__":
    main()
