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
# An Xbar-R chart (subgroups of 5) of each characteristic: every column of the multi-header sheets.
while IFS=$'\t' read -r sheet kind caption cols _; do
  [ "$kind" = MultiTitle ] || continue
  for ((c = 0; c < cols && c < 26; c++)); do
    letter=$(printf "\\$(printf %o $((65 + c)))")
    "$BIN/varomet-cli" chart --kind XR --n 5 --project "$BIN/Sample.vnx" --sheet "$sheet" --column "$letter" \
      --width 1600 --height 1000 --out "$OUT/xbar-r-$caption-$letter.png"
  done
done < "$OUT/sample-summary.txt"
echo "Output written to $OUT"
