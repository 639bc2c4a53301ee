#!/bin/sh
# Regenerates resources/Sample.vnx with varomet-cli's sample command (fixed seed, same bytes).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target varomet-cli
"$build/bin/varomet-cli" sample "$root/resources/Sample.vnx"
"$build/bin/varomet-cli" info "$root/resources/Sample.vnx"
