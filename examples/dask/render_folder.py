#!/usr/bin/python3
"""Pictures rendered on a Dask cluster, each task reading, rendering and writing one picture.

    render_folder.py SCHEDULER METHOD [LEVELS] OUTPUT_DIR PICTURE...

SCHEDULER is the cluster's address (tcp://host:8786); every worker needs the module quenby and
sees the same files (a shared folder). Outputs are named as quenby-render names them:
OUTPUT_DIR/STEM.NAME.png, NAME the method's short name with -LEVELS for a level-count method."""
import pathlib
import sys

import quenby


def output_name(source, method, levels=None):
    name = quenby.find_method(method).short_name + (f"-{levels}" if levels is not None else "")
    return f"{pathlib.Path(source).stem}.{name}.png"


def render_file(source, folder, method, levels=None):
    """One task: the whole of one picture, on the worker's one thread (the tasks run side by side)."""
    target = pathlib.Path(folder) / output_name(source, method, levels)
    quenby.write(target, quenby.render(quenby.read(source), method, levels, threads=1))
    return str(target)


def render_folder(client, sources, folder, method, levels=None):
    """Every source as a task of its own; the outputs' paths in the sources' order."""
    futures = client.map(render_file, sources, folder=folder, method=method, levels=levels)
    return client.gather(futures)


def main(args):
    from dask.distributed import Client

    scheduler, method, *rest = args
    levels = int(rest.pop(0)) if quenby.find_method(method).takes_levels else None
    folder, *sources = rest
    with Client(scheduler) as client:
        for path in render_folder(client, sources, folder, method, levels):
            print(path)


if __name__ == "__main__":
    main(sys.argv[1:])
