#!/bin/sh
# check-parallel.sh RENDER PYTHON WORK: a dozen pictures through GNU parallel in the README's form
# (-S : is this machine), each output byte for byte quenby-render -j's on the same files.
set -eu
render=$1 python=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
command -v parallel >/dev/null || exit 77
rm -rf "$work"
mkdir -p "$work/pictures" "$work/reference"
"$python" "$here/make_pictures.py" "$work/pictures" 12
"$render" -j 4 -m fs-rgb-n -l 4 -o "$work/reference" "$work/pictures"/*.ppm
cd "$work/pictures"
parallel --will-cite -S : -j 4 --transferfile {} --return {.}.fs-rgb-n-4.png --cleanup \
    "$render" -m fs-rgb-n -l 4 {} {.}.fs-rgb-n-4.png ::: *.ppm
count=0
for picture in *.ppm; do
    stem=${picture%.ppm}
    cmp "$stem.fs-rgb-n-4.png" "$work/reference/$stem.fs-rgb-n-4.png"
    count=$((count + 1))
done
[ "$count" -eq 12 ]
echo "check-parallel: $count outputs as quenby-render -j writes them"
