"""Quenby's halftoning methods on numpy arrays.

Every method is an exact integer scheme: render() gives the bytes quenby-render gives for the same
picture, on any machine and any thread count.

    import numpy, quenby
    from PIL import Image
    pixels = numpy.asarray(Image.open("photo.jpg").convert("RGB"))
    result = quenby.render(pixels, "fs")
    e_ink = quenby.render(pixels, "palette-fs", palette="acep7-measured", device=True)
    print(quenby.figures(pixels, result))
    quenby.write("photo-fs.png", result)
"""
from ._quenby import Method, figures, find_method, methods, read, render, write

__all__ = ["Method", "figures", "find_method", "methods", "read", "render", "write"]
