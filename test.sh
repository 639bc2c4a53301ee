#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exit status is the tests'.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
# CI builds treat warnings as errors; elsewhere a newer compiler's new warning must not stop a build.
WERROR=OFF
[ "${CI:-}" = true ] && WERROR=ON
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAROMET_TESTS=ON -DVAROMET_BENCH=ON \
  -DVAROMET_WERROR=$WERROR >/dev/null
cmake --build "$BUILD_DIR" -j2
# The Debian package: built, checked by lintian and run from a throwaway root.
./scripts/check-deb.sh "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j2 --timeout 600
