#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz/ and runs each on its
# seed corpus for a bounded time. A target that finds something fails the script (the others
# still run), with its reproducer in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh [-t SECONDS] [TARGET...]    (default 20 s each, every target)
# New inputs found go to build-fuzz/corpus/<target>/, never into the seed corpora. ARROW_JOBS
# limits the build jobs and how many targets run at once (each fuzzes on one core).
set -euo pipefail
# Tests reach only this machine: the engine refuses web requests to any other host.
export ARROW_LOOPBACK_ONLY=1
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=20
while getopts "t:" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DARROW_FUZZ=ON \
  -DARROW_BUILD_TESTS=OFF -DARROW_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" -j "${ARROW_JOBS:-$(nproc 2>/dev/null || echo 2)}" fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_one() {  # target; prints its line, returns non-zero on a finding
  local t="$1" bin="$build/fuzz/fuzz_$1" work="$build/corpus/$1" findings="$build/findings/$1"
  local log="$build/fuzz-$1.log"
  mkdir -p "$work" "$findings"
  # -rss_limit_mb: a reader that swells on a small input is a finding too.
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" \
      "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
    echo "fuzz: $t: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    echo "fuzz: $t FOUND A FAULT (log: $log; inputs: $findings)" >&2
    tail -40 "$log" >&2
    return 1
  fi
}
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz: no target $t" >&2; exit 2; }
done
# Targets run side by side, one a core; each prints when it ends.
parallel="${ARROW_JOBS:-$(nproc 2>/dev/null || echo 2)}"
failed=()
pids=()
names=()
wait_first() {
  wait "${pids[0]}" || failed+=("${names[0]}")
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
}
for t in "${targets[@]}"; do
  [ ${#pids[@]} -ge "$parallel" ] && wait_first
  fuzz_one "$t" &
  pids+=($!)
  names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do wait_first; done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in ${failed[*]}" >&2
  exit 1
fi
