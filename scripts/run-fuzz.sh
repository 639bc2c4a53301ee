#!/usr/bin/env bash
# Builds every fuzz target with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (the project's libraries too) and runs each for FUZZ_SECONDS on a scratch copy of its seeds in
# fuzz/corpus/NAME (with fuzz/dict/NAME.dict when there is one). Prints executions and coverage
# (edges and features) per target. Fails on a crash, leak, timeout or out-of-memory (printing the
# reproducer), on a target that cannot start, and on a target whose coverage falls below its floor
# in fuzz/coverage-floors.txt (coverage edges, "cov").
#   FUZZ_SECONDS (default 25)   FUZZ_BUILD_DIR (default build-fuzz; relative to the repository or absolute)
#   FUZZ_ONLY="fuzz_a fuzz_b"   FUZZ_ROTATE=N: only N targets, chosen from FUZZ_ROTATE_KEY (default: the
#   commit hash), so that successive commits give every target its turn
#   FUZZ_JOBS (default 1): targets run side by side   FUZZ_NO_FLOOR=1: report coverage, do not judge it
#   FUZZ_TIMEOUT (default 20): seconds one input may take before it counts as a hang
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
SECONDS_EACH=${FUZZ_SECONDS:-25}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_JOBS:-1}
TIMEOUT=${FUZZ_TIMEOUT:-20}
FLOORS=$root/fuzz/coverage-floors.txt
# A tree configured before (CI builds the sanitizer suite in it too) keeps its other settings.
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DVAROMET_FUZZ=ON >/dev/null
else
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVAROMET_FUZZ=ON -DVAROMET_TESTS=OFF -DVAROMET_BENCH=OFF >/dev/null
fi
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
if [ -n "${FUZZ_ONLY:-}" ]; then
  read -r -a targets <<<"$FUZZ_ONLY"
else
  mapfile -t targets < <(grep -v '^$' "$BUILD_DIR/fuzz-targets.txt")
fi
if [ -n "${FUZZ_ROTATE:-}" ]; then
  key=${FUZZ_ROTATE_KEY:-$(git rev-parse HEAD 2>/dev/null || date +%s)}
  # Each pick takes eight hex digits of the key's hash; a target is not picked twice.
  hash=$(printf '%s' "$key" | sha256sum | cut -c1-64)
  pool=("${targets[@]}")
  targets=()
  for ((i = 0; i < FUZZ_ROTATE && ${#pool[@]} > 0; i++)); do
    n=$((16#${hash:$((i * 8)):8} % ${#pool[@]}))
    targets+=("${pool[$n]}")
    pool=("${pool[@]:0:$n}" "${pool[@]:$((n + 1))}")
  done
  echo "rotating run (key $key): ${targets[*]}"
fi
cmake --build "$BUILD_DIR" -j2 --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

floor_of() {
  [ -f "$FLOORS" ] || return 0
  awk -v t="$1" '$1 == t { print $2 }' "$FLOORS"
}

run_one() {
  local t=$1 dir=$work/$1 status=0
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if [ -d "$root/fuzz/corpus/$t" ]; then cp -r "$root/fuzz/corpus/$t/." "$dir/corpus/"; fi
  local extra=()
  if [ -f "$root/fuzz/dict/$t.dict" ]; then extra+=("-dict=$root/fuzz/dict/$t.dict"); fi
  if [ ! -x "$BUILD_DIR/fuzz-bin/$t" ]; then
    echo "no program $BUILD_DIR/fuzz-bin/$t" >"$dir/log"
    echo 127 >"$dir/status"
    return
  fi
  (cd "$dir" && "$BUILD_DIR/fuzz-bin/$t" "$dir/corpus" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" \
     -rss_limit_mb=2048 -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 -close_fd_mask=1 \
     "${extra[@]}" -artifact_prefix="$dir/artifacts/") >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

# Side by side when asked: at most JOBS targets at a time.
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  run_one "$t" &
done
wait

failed=()
printf '%-22s %10s %8s %8s %8s %s\n' target runs cov ft floor result
for t in "${targets[@]}"; do
  dir=$work/$t
  log=$dir/log
  status=$(cat "$dir/status" 2>/dev/null || echo 127)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  floor=$(floor_of "$t")
  result=ok
  if ! grep -q 'INITED' "$log"; then
    # It never finished reading its seeds: it cannot start (missing program, crash on start-up,
    # a seed that crashes).
    result="CANNOT START (exit $status)"
  elif [ "$status" -ne 0 ]; then
    result="FAILED (exit $status)"
  elif [ -z "${FUZZ_NO_FLOOR:-}" ] && [ -n "$floor" ] && [ "${cov:-0}" -lt "$floor" ]; then
    result="BELOW FLOOR (cov $cov < $floor)"
  fi
  printf '%-22s %10s %8s %8s %8s %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${floor:--}" "$result"
  [ "$result" = ok ] && continue
  failed+=("$t")
  if [ "${result#FAILED}" != "$result" ] || [ "${result#CANNOT}" != "$result" ]; then
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written|==[0-9]+==|^#[0-9]+ |deadly signal|timeout' "$log" | head -60 || true
    [ "${result#CANNOT}" != "$result" ] && tail -20 "$log"
  fi
  for a in "$dir/artifacts/"*; do
    [ -f "$a" ] || continue
    echo "reproducer $(basename "$a") ($(stat -c %s "$a") bytes), base64:"
    head -c 4096 "$a" | base64
    echo "run: $BUILD_DIR/fuzz-bin/$t FILE; once fixed, add FILE to fuzz/corpus/$t/ so every run replays it"
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed in: ${failed[*]}"
  exit 1
fi
