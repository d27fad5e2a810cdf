#!/bin/sh
# check-version.sh PROGRAM NAME VERSION: PROGRAM --version and --help work without a display,
# the version in the form help2man reads (NAME (Quenby) VERSION, then the copyright and licence).
set -eu
program=$1
name=$2
version=$3
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
out=$("$program" --version)
first=$(printf '%s\n' "$out" | head -n 1)
[ "$first" = "$name (Quenby) $version" ] || { echo "first line: $first"; exit 1; }
printf '%s\n' "$out" | grep -qx 'Copyright (C) 2027 The Quenby developers' || { echo "$out"; exit 1; }
printf '%s\n' "$out" | grep -qx 'License MIT: <https://opensource.org/licenses/MIT>' ||
    { echo "$out"; exit 1; }
help=$("$program" --help)
printf '%s\n' "$help" | grep -q "^Usage: $name " || { echo "$help"; exit 1; }
