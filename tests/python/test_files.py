"""read() and write(): Quenby's readers and writers, and quenby-render's refusals as exceptions."""
import os

import numpy
import pytest

import quenby
from conftest import read_ppm, test_picture, told, write_ppm


def message_of(error):
    """The words an exception carries: an OSError with an errno keeps them as its strerror."""
    if isinstance(error, OSError) and error.errno is not None:
        return error.strerror
    return str(error)


@pytest.mark.parametrize("extension", ["png", "bmp", "ppm"])
def test_a_written_picture_reads_back(tmp_path, extension):
    picture = test_picture(23, 41)
    path = tmp_path / f"round.{extension}"
    quenby.write(path, picture[::-1])  # not contiguous
    assert numpy.array_equal(quenby.read(path), picture[::-1])
    assert numpy.array_equal(quenby.read(str(path).encode()), picture[::-1])


def test_read_gives_the_tool_its_input(tmp_path, cli):
    """What read() gives, rendered, is what the tool writes for the same file."""
    picture = test_picture(19, 27)
    source = tmp_path / "in.ppm"
    write_ppm(source, picture)
    assert numpy.array_equal(quenby.read(source), picture)
    code, _, err = cli("-m", "fs", source, tmp_path / "out.ppm")
    assert code == 0, err
    assert numpy.array_equal(quenby.render(quenby.read(source), "fs"), read_ppm(tmp_path / "out.ppm"))


def test_format_by_name_beats_the_extension(tmp_path):
    picture = test_picture(8, 9)
    path = tmp_path / "named.dat"
    quenby.write(path, picture, format="bmp")
    assert path.read_bytes()[:2] == b"BM"
    with pytest.raises(ValueError, match="cannot tell the format"):
        quenby.write(tmp_path / "other.dat", picture)
    with pytest.raises(ValueError, match="unknown format: tiff"):
        quenby.write(path, picture, format="tiff")


def bad_inputs(folder):
    """Files no picture comes from, by what is wrong with them."""
    (folder / "text.txt").write_text("hello, not a picture\n")
    (folder / "short.bmp").write_bytes(b"BM\x00\x01")
    picture = folder / "whole.png"
    quenby.write(picture, test_picture(30, 30))
    (folder / "cut.png").write_bytes(picture.read_bytes()[:90])
    (folder / "folder").mkdir()
    return ["missing.png", "text.txt", "short.bmp", "cut.png", "folder"]


def test_read_refuses_what_the_tool_refuses_in_its_words(tmp_path, cli):
    for name in bad_inputs(tmp_path):
        path = tmp_path / name
        code, _, err = cli("-m", "fs", path, tmp_path / "out.png")
        assert code != 0, name
        with pytest.raises((OSError, ValueError)) as raised:
            quenby.read(path)
        assert message_of(raised.value) == told(err), name
    assert not (tmp_path / "out.png").exists()
    with pytest.raises(FileNotFoundError):
        quenby.read(tmp_path / "missing.png")


def test_write_refuses_what_the_tool_refuses_in_its_words(tmp_path, cli):
    source = tmp_path / "in.ppm"
    picture = test_picture(16, 16)
    write_ppm(source, picture)
    colour = next(m for m in quenby.methods() if m.output == "per-channel" and not m.takes_levels)
    result = quenby.render(picture, colour)
    (tmp_path / "folder.png").mkdir()
    for target, exception in ((tmp_path / "out.pbm", ValueError),
                              (tmp_path / "no" / "such" / "folder" / "x.png", OSError),
                              (tmp_path / "folder.png", OSError)):
        code, _, err = cli("-m", colour.short_name, "--force", source, target)
        assert code != 0, target
        with pytest.raises(exception) as raised:
            quenby.write(target, result)
        assert message_of(raised.value) == told(err), target
    assert sorted(os.listdir(tmp_path)) == ["folder.png", "in.ppm"]  # nothing half written


def test_a_failed_write_keeps_the_file_there(tmp_path):
    path = tmp_path / "kept.pgm"
    gray = numpy.repeat(test_picture(6, 6)[:, :, :1], 3, axis=2)
    quenby.write(path, gray)
    before = path.read_bytes()
    with pytest.raises(ValueError):
        quenby.write(path, test_picture(6, 6))  # colour does not go into PGM
    assert path.read_bytes() == before


def test_write_takes_only_pixels(tmp_path):
    with pytest.raises(ValueError, match="alpha"):
        quenby.write(tmp_path / "x.png", numpy.zeros((2, 2, 4), numpy.uint8))
    assert not (tmp_path / "x.png").exists()
