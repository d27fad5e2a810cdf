import os
from typing import Literal, TypedDict, Union

import numpy
import numpy.typing

Pixels = numpy.typing.NDArray[numpy.uint8]
PathLike = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
MethodLike = Union[int, str, "Method"]
PaletteLike = Union[str, bytes, os.PathLike[str], os.PathLike[bytes], numpy.typing.ArrayLike]

class Method:
    """One row of the method table."""
    @property
    def code(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def short_name(self) -> str: ...
    @property
    def caption(self) -> str: ...
    @property
    def description(self) -> str: ...
    @property
    def kind(self) -> Literal["threshold", "diffusion"]: ...
    @property
    def output(self) -> Literal["black-and-white", "per-channel"]: ...
    @property
    def takes_levels(self) -> bool: ...
    @property
    def needs_palette(self) -> bool: ...
    @property
    def options(self) -> tuple[str, ...]: ...

class Figures(TypedDict):
    psnr: float
    eye_psnr: float
    ssim: float
    tone: float
    colours: int
    reference: Literal["original", "gray"]

def methods() -> list[Method]:
    """Every method of the table, in code order."""

def find_method(method: MethodLike) -> Method:
    """The method of a code or of a name or short name; ValueError when there is none."""

def render(
    pixels: Pixels,
    method: MethodLike | None,
    levels: int | None = None,
    gray: bool = False,
    threads: int | None = None,
    *,
    palette: PaletteLike | None = None,
    device: bool = False,
    strength: int | None = None,
    luma: bool = False,
    linear: bool = False,
    serpentine: bool = False,
) -> Pixels:
    """Runs a method over a height x width x 3 uint8 RGB array; returns a new array.

    palette is a built-in name, a palette file or N x 3 colours, for the palette methods alone;
    each option is for the methods whose options name it, refused (ValueError) for the others."""

def figures(
    original: Pixels, result: Pixels, gray: bool = False, threads: int | None = None
) -> Figures:
    """The figures of result against the picture it was made from, as quenby-render's."""

def read(path: PathLike, threads: int | None = None) -> Pixels:
    """A BMP, PNG, JPEG or Netpbm picture as a height x width x 3 uint8 RGB array."""

def write(
    path: PathLike,
    pixels: Pixels,
    format: Literal["bmp", "png", "pbm", "pgm", "ppm"] | None = None,
    threads: int | None = None,
) -> None:
    """Writes pixels whole or not at all; the format by name or by the path's extension."""
