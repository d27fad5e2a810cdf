"""The measuring half of bench/compare-peers: draws the picture, runs every command, prints the table.

Beside the peers it times the floor: a copy of the same file by quenby-floor-copy as
quenby-render's writer does it (1 MiB pieces into a new temporary renamed over the output), which
no program that reads the file and writes its result that way can beat; every Quenby
time is also given as a multiple of it.

Neither the peers nor the floor wait for their output to reach the disk, so the ratios and
multiples time Quenby with --no-sync, like for like; the time of its default, synced, run is
printed beside them."""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZE = 4096


def draw_picture(path):
    """A photo-like picture: smooth ramps per channel with a little noise."""
    from PIL import Image

    noise = Image.effect_noise((SIZE, SIZE), 12).convert("L")
    ramp_x = Image.linear_gradient("L").rotate(90).resize((SIZE, SIZE))
    ramp_y = Image.linear_gradient("L").resize((SIZE, SIZE))
    blend = Image.blend(ramp_x, ramp_y, 0.5)
    picture = Image.merge("RGB", (Image.blend(ramp_x, noise, 0.15), Image.blend(ramp_y, noise, 0.15), blend))
    picture.save(path, "BMP")


def run(argv, shell, report):
    """Wall time in seconds and peak resident memory in bytes of one whole process.

    The peak comes from GNU time, a small process: Linux carries a process's peak across exec, so
    a child forked straight from this script would report this script's own size."""
    if shell:
        argv = ["/bin/sh", "-c", argv]
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *argv],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        raise SystemExit(f"command failed ({proc.returncode}): {argv}\n{proc.stderr.decode(errors='replace')}")
    with open(report) as f:
        return elapsed, int(f.read().split()[-1]) * 1024


PILLOW_MONO = "from PIL import Image; import sys; Image.open(sys.argv[1]).convert('1').save(sys.argv[2])"
PILLOW_CUBE = (
    "from PIL import Image; import sys\n"
    "pal = Image.new('P', (1, 1)); levels = [0, 85, 170, 255]\n"
    "pal.putpalette([c for r in levels for g in levels for b in levels for c in (r, g, b)])\n"
    "Image.open(sys.argv[1]).convert('RGB').quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG).save(sys.argv[2])"
)

# The palettes of the palette rows: 7 and 16 built-in ones, and 256 colours (8 reds, 8 greens,
# 4 blues) read from a file, the same colours given to every program.
PALETTES = {
    "acep7": ["000000", "FFFFFF", "00FF00", "0000FF", "FF0000", "FFFF00", "FF8000"],
    "pico8": ["000000", "1D2B53", "7E2553", "008751", "AB5236", "5F574F", "C2C3C7", "FFF1E8",
              "FF004D", "FFA300", "FFEC27", "00E436", "29ADFF", "83769C", "FF77A8", "FFCCAA"],
    "cube256": [f"{r * 255 // 7:02X}{g * 255 // 7:02X}{b * 85:02X}" for r in range(8) for g in range(8) for b in range(4)],
}
# Pillow's palette image holds 256 entries; the rest of a smaller palette repeats its first colour,
# which changes no nearest colour.
PILLOW_PALETTE = (
    "from PIL import Image; import sys\n"
    "colours = [bytes.fromhex(c) for c in sys.argv[3].split(',')]\n"
    "colours += [colours[0]] * (256 - len(colours))\n"
    "pal = Image.new('P', (1, 1)); pal.putpalette(b''.join(colours))\n"
    "Image.open(sys.argv[1]).convert('RGB').quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG).save(sys.argv[2])"
)


def write_palette_files(work):
    """Each palette as a hex list for Quenby and as a one-row PPM for ImageMagick's -remap."""
    files = {}
    for name, colours in PALETTES.items():
        hex_path = os.path.join(work, name + ".hex")
        with open(hex_path, "w") as f:
            f.write("".join(c + "\n" for c in colours))
        ppm_path = os.path.join(work, name + ".ppm")
        with open(ppm_path, "wb") as f:
            f.write(f"P6 {len(colours)} 1 255\n".encode() + b"".join(bytes.fromhex(c) for c in colours))
        files[name] = (hex_path, ppm_path)
    return files


def main():
    render, floor, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    work = tempfile.mkdtemp(prefix="quenby-peers-")
    try:
        src = os.path.join(work, "in.bmp")
        out = os.path.join(work, "out.bmp")
        # Drawn in a child, so that this script stays small (see run).
        subprocess.run(["/usr/bin/python3", __file__, "--draw", src], check=True)
        py = "/usr/bin/python3"
        to_bmp = "pnmtobmp" if shutil.which("pnmtobmp") else "ppmtobmp"
        gm_rgb = ["-ordered-dither", "Red", "4x4", "-ordered-dither", "Green", "4x4", "-ordered-dither", "Blue", "4x4"]
        palette_files = write_palette_files(work)
        peers = {
            "gm 2x2": ["gm", "convert", src, "-ordered-dither", "All", "2x2", out],
            "gm rgb 4x4": ["gm", "convert", src, *gm_rgb, out],
            "pillow convert('1')": [py, "-c", PILLOW_MONO, src, out],
            "pillow 64-cube fs": [py, "-c", PILLOW_CUBE, src, out],
            "imagemagick fs mono": ["convert", src, "-colorspace", "gray", "-dither", "FloydSteinberg", "-monochrome", out],
            # Older Netpbm releases, Debian 12's among them, name the writer ppmtobmp.
            "netpbm floyd": f"bmptopnm {src} | ppmtopgm | pamditherbw -floyd | {to_bmp} > {out}",
            "floor": [floor, src, out],
        }
        for name, (_, ppm) in palette_files.items():
            peers[f"imagemagick remap {name}"] = ["convert", src, "-dither", "FloydSteinberg", "-remap", ppm, out]
            peers[f"pillow quantize {name}"] = [py, "-c", PILLOW_PALETTE, src, out, ",".join(PALETTES[name])]

        def quenby(code, levels=None, *flags, sync=False):
            # --force: each run replaces the last one's out.bmp.
            argv = [render, "--force", "--method", str(code), *flags] + ([] if sync else ["--no-sync"])
            if isinstance(levels, str):  # a palette method's palette
                argv += ["--palette", levels if levels in ("acep7", "pico8") else palette_files[levels][0]]
            elif levels:
                argv += ["--levels", str(levels)]
            return argv + [src, out]

        # family, peer (a key of peers or "quenby CODE" for Quenby's own), quenby codes, target
        # ratio, target multiple of the floor
        rows = [
            ("threshold mono", "gm 2x2", [2, 3, 4, 8, 16], 3.0, None),
            ("threshold rgb", "gm rgb 4x4", [(100, 6), 101, 102, 103, 104, 105, 106], 4.0, None),
            ("fs mono", "pillow convert('1')", [30], 4.0, 1.5),
            ("fs mono", "imagemagick fs mono", [30], None, 1.5),
            ("fs mono", "netpbm floyd", [30], None, 1.5),
            ("fs rgb", "pillow 64-cube fs", [(200, 4), 201, 202, 203, 204, 205, 206], 5.0, 1.5),
            ("sierra mono", "quenby 30", [31, 32], 0.8, 1.5),
            ("sierra rgb", "quenby (200, 4)", [(300, 4)], 0.8, 1.5),
            # The error-conserving kernels: within 1.5x of Floyd-Steinberg's time, Atkinson 1.2x.
            ("conserving mono", "quenby 30", [33, 34, 35, 37], 1 / 1.5, None),
            ("atkinson mono", "quenby 30", [36], 1 / 1.2, None),
            ("conserving rgb", "quenby (200, 4)", [(400, 4), (500, 4), (600, 4), (700, 4), (800, 4), (900, 4)],
             None, None),
            # Blue noise within 1.2x of the 16x16 matrix, black and white and per channel.
            ("blue noise mono", "quenby 16", [64], 1 / 1.2, None),
            ("blue noise rgb", "quenby (100, 6)", [(164, 6)], 1 / 1.2, None),
            # Palette Floyd-Steinberg against Quenby's own per-channel one (at most 1.5, 2 and 3
            # times its time) and against the peers with the same palette.
            ("palette fs 7", "quenby 202", [(1030, "acep7")], 1 / 1.5, None),
            ("palette fs 16", "quenby 202", [(1030, "pico8")], 1 / 2.0, None),
            ("palette fs 256", "quenby 202", [(1030, "cube256")], 1 / 3.0, None),
        ]
        for colours, name in ((7, "acep7"), (16, "pico8"), (256, "cube256")):
            rows.append((f"palette fs {colours}", f"imagemagick remap {name}", [(1030, name)], 5.0, None))
            rows.append((f"palette fs {colours}", f"pillow quantize {name}", [(1030, name)], 5.0, None))
        # Serpentine and linear light: at most 1.25 times the same method without.
        for option, methods in (("--serpentine", [30, 33, 201, (400, 4), (1030, "acep7")]),
                                ("--linear", [30, 33, 201, (400, 4), (1030, "acep7")])):
            for m in methods:
                levels = m if isinstance(m, tuple) else (m, None)
                rows.append((option[2:], f"quenby {m}", [(*levels, option)], 1 / 1.25, None))
        def key_of(c):
            # "quenby 33", "quenby (400, 4)", "quenby 33 --linear"
            if isinstance(c, tuple) and len(c) > 2:
                return f"quenby {c[0] if c[1] is None else c[:2]} {' '.join(c[2:])}"
            return f"quenby {c}"

        commands = {name: (argv, isinstance(argv, str)) for name, argv in peers.items()}
        for _, _, codes, _, _ in rows:
            for c in codes + [30, (200, 4)]:
                levels = c if isinstance(c, tuple) else (c,)
                commands[key_of(c)] = (quenby(*levels), False)
                commands[f"synced {c}"] = (quenby(*levels, sync=True), False)

        times = {key: [] for key in commands}
        memory = {key: 0 for key in commands}
        # Alternate: every command once per round, in a new order each round. A command that frees
        # much memory slows whatever runs a moment later, while the system takes those pages back;
        # in a fixed order that would always be the same command.
        order = list(commands)
        load_before = os.getloadavg()
        for round_ in range(runs):
            random.Random(round_).shuffle(order)
            for key in order:
                argv, shell = commands[key]
                elapsed, rss = run(argv, shell, os.path.join(work, "time.txt"))
                times[key].append(elapsed)
                memory[key] = max(memory[key], rss)

        # The bound for a picture held whole; the streamed BMP stays far below it.
        budget = 3.2 * SIZE * SIZE
        floor_median = statistics.median(times["floor"])
        loads = " ".join(f"{a:.2f}" for a in load_before), " ".join(f"{a:.2f}" for a in os.getloadavg())
        print(f"{SIZE} x {SIZE} pixels, {runs} runs each, medians of whole-process wall time")
        print(f"{len(os.sched_getaffinity(0))} processors; load average {loads[0]} before, {loads[1]} after")
        print(f"floor (the file copied in 1 MiB pieces to a temporary renamed over the output): {floor_median:.3f} s")
        print(f"{'family':<15} {'peer':<21} {'peer s':>7} {'quenby':<32} {'quenby s':>8} {'ratio':>6} {'target':>7} "
              f"{'floor x':>7} {'target':>7} {'synced s':>8} {'peak MiB':>8} {'budget':>7}")
        ok = True
        for family, peer, codes, target, floor_target in rows:
            peer_median = statistics.median(times[peer])
            for c in codes:
                key = key_of(c)
                median = statistics.median(times[key])
                ratio = peer_median / median
                floors = median / floor_median
                synced = statistics.median(times[f"synced {c}"])
                met = ((target is None or ratio >= target) and (floor_target is None or floors <= floor_target)
                       and memory[key] <= budget)
                ok &= met
                label = "-" if target is None else f">={target:.2f}"
                floor_label = "-" if floor_target is None else f"<={floor_target:.2f}"
                print(f"{family:<15} {peer:<21} {peer_median:7.3f} {key:<32} {median:8.3f} {ratio:6.2f} {label:>7} "
                      f"{floors:7.2f} {floor_label:>7} {synced:8.3f} "
                      f"{memory[key] / 2**20:8.1f} {budget / 2**20:7.1f}{'' if met else '  MISSED'}")
        print("every target met" if ok else "some targets missed")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1] == "--draw":
        draw_picture(sys.argv[2])
    else:
        main()
