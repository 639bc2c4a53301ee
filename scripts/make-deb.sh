#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (or $DEB_BUILD_DIR): ./scripts/make-deb.sh
# Prints the package's path on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${DEB_BUILD_DIR:-build-deb}
# An existing build folder (the test build) keeps its options; a new one builds only the program.
if [ -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" >/dev/null
else
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAROMET_TESTS=OFF -DVAROMET_BENCH=OFF >/dev/null
fi
targets="varomet varomet-cli varomet_manpages varomet_resources"
# The plant dashboard's server is built where Qt HTTP Server is installed.
if cmake --build "$dir" --target help | grep -q '^varomet-server:'; then targets="$targets varomet-server"; fi
cmake --build "$dir" -j2 --target $targets
# The package installs only the program's targets, which were just built.
(cd "$dir" && rm -f varomet_*.deb && cpack -G DEB -D CPACK_CMAKE_GENERATOR=Ninja >/dev/null)
ls "$PWD/$dir"/varomet_*.deb
