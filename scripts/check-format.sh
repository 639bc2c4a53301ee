#!/usr/bin/env bash
# Fails when a C++ source differs from .clang-format; prints the files. Fix with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'fuzz/*.cpp' 'fuzz/*.h' | xargs -0 clang-format --dry-run 2>&1 || true)
bad=$(printf '%s\n' "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  printf 'not formatted (clang-format -i FILE):\n%s\n' "$bad"
  exit 1
fi
if printf '%s\n' "$out" | grep -q 'error:'; then
  printf '%s\n' "$out" | head -20
  exit 1
fi
echo "format: every source follows .clang-format"
