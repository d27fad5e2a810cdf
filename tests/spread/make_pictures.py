"""make_pictures.py FOLDER COUNT: COUNT small PPM pictures of different sizes and content."""
import random
import sys


def main(folder, count):
    for i in range(count):
        rng = random.Random(i)
        width, height = 17 + 7 * i, 40 - i
        data = bytearray()
        for y in range(height):
            for x in range(width):
                data += bytes(min(255, max(0, v + rng.randint(-30, 30)))
                              for v in (x * 255 // width, y * 255 // height, (x + y + 37 * i) % 256))
        with open(f"{folder}/picture{i:02d}.ppm", "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(data))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
