#!/bin/sh
# check-install.sh BUILD PREFIX FILE...: `cmake --install BUILD` into an empty PREFIX puts there
# exactly FILE... (paths under PREFIX), and the installed quenby-render and man pages work.
set -eu
build=$1
prefix=$2
shift 2
rm -rf "$prefix"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null
want=$(mktemp)
got=$(mktemp)
trap 'rm -f "$want" "$got"' EXIT
printf '%s\n' "$@" | sort >"$want"
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$got"
if ! diff -u "$want" "$got"; then
    echo "check-install: the installed files differ from the expected ones (- expected, + installed)"
    exit 1
fi
version=$("$prefix/bin/quenby-render" --version)
case $version in
"quenby-render (Quenby) "*"License MIT"*) ;;
*) echo "check-install: unexpected --version: $version"; exit 1 ;;
esac
for page in "$prefix"/share/man/man1/*.1.gz; do
    [ -e "$page" ] || continue
    name=$(basename "$page" .1.gz)
    upper=$(echo "$name" | tr a-z A-Z)
    gzip -dc "$page" | grep -q "^\.TH $upper " ||
        { echo "check-install: $page has no title line"; exit 1; }
    gzip -dc "$page" | grep -q '^\.SH "\{0,1\}SEE ALSO' ||
        { echo "check-install: $page lacks its extra sections"; exit 1; }
done
echo "check-install: $# files, as expected"
