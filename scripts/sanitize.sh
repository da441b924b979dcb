#!/usr/bin/env bash
# Builds and runs tests under the sanitizers, with clang, each in a build folder of its own:
#   scripts/sanitize.sh asan [ctest args]   AddressSanitizer + UndefinedBehaviorSanitizer, whole
#                                           suite (build-asan/)
#   scripts/sanitize.sh tsan [gtest filter] ThreadSanitizer, the test programs of threaded code
#                                           (build-tsan/)
# Any report fails the run. Suppressions (scripts/sanitizers/) cover only system libraries that
# are not instrumented, each with its reason. ARROW_JOBS limits the build and test jobs.
set -euo pipefail
# Tests reach only this machine: the engine refuses web requests to any other host.
export ARROW_LOOPBACK_ONLY=1
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-}"
shift || true
jobs="${ARROW_JOBS:-$(nproc 2>/dev/null || echo 2)}"
supp="$root/scripts/sanitizers"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

configure() {  # build folder, sanitizers
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DARROW_SANITIZE="$2" -DARROW_BUILD_BENCH=OFF >/dev/null
}

case "$kind" in
  asan)
    configure "$root/build-asan" address,undefined
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ninja -C "$root/build-asan" -j "$jobs"
    cd "$root/build-asan"
    ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
    ;;
  tsan)
    configure "$root/build-tsan" thread
    # The programs whose code runs on more than one thread: the web worker, the main-thread
    # queue and the file tools, the analytics store and the app services around it, the sandbox
    # ad network (its callbacks come from a thread of its own) and the ad system it calls back.
    programs=(engine/web/engine_web_tests sdk/tools/sdk_tools_tests
              platform/appservices/platform_appservices_tests platform/adnet/platform_adnet_tests
              sdk/ad/sdk_ad_tests)
    targets=()
    for p in "${programs[@]}"; do targets+=("$(basename "$p")"); done
    ninja -C "$root/build-tsan" -j "$jobs" "${targets[@]}"
    export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    filter="${1:-*}"
    for p in "${programs[@]}"; do
      echo "tsan: $p"
      (cd "$root/build-tsan/tests/$(dirname "$p")" && "./$(basename "$p")" --gtest_filter="$filter" \
        --gtest_brief=1)
    done
    ;;
  *)
    echo "usage: scripts/sanitize.sh asan|tsan [args]" >&2
    exit 2
    ;;
esac
