#!/bin/sh
# check-package.sh BUILD PREFIX EXAMPLE WORK RENDER [CMAKE ARGS...]: installs BUILD into PREFIX,
# builds the example program against the installed package alone, and checks that its result is
# quenby-render's.
set -eu
build=$1 prefix=$2 example=$3 work=$4 render=$5
shift 5
cmake=${CMAKE:-cmake}
rm -rf "$prefix" "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
"$cmake" -S "$example" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
"$cmake" --build "$work/build" >/dev/null
picture="$example/../../samples/bitmap.bmp"
"$work/build/render-one" "$picture" fs "$work/example.png"
"$render" -m fs "$picture" "$work/render.png"
if ! cmp "$work/example.png" "$work/render.png"; then
    echo "check-package: the example's result differs from quenby-render's"
    exit 1
fi
echo "check-package: the example built against $prefix renders as quenby-render does"
