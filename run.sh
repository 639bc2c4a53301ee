#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the bundled sample workbook.
# Without a display it runs the command-line tool on the sample instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAROMET_TESTS=OFF -DVAROMET_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j2
BIN="$BUILD_DIR/bin"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/varomet" "$@"
fi
OUT="${VAROMET_OUT:-$PWD/out}"
mkdir -p "$OUT"
echo "No display found: running the command-line tool on the sample workbook."
"$BIN/varomet-cli" info "$BIN/Sample.vnx" | tee "$OUT/sample-summary.txt"
echo "Output written to $OUT"
