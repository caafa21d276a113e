#!/usr/bin/env bash
# Installs what is missing, builds the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
#   ./scripts/test.sh          the sanitizer build and all tests
#   ./scripts/test.sh tsan     the threaded code (platform, comm, plugins, models) under ThreadSanitizer
#   ./scripts/test.sh release  an optimised build (Release) with the tests, and all tests
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$QB_ROOT"

preset=${1:-test}
case "$preset" in
  test|tsan) ;;
  release) preset=release-test ;;
  *) echo "usage: $0 [tsan|release]" >&2; exit 2 ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export QT_QPA_PLATFORM=offscreen
# The sanitizer build is compiled by clang, which compiles it in about
# half the time gcc takes; the other builds use the system's compiler.
if [ "$preset" = test ]; then
  QB_PACKAGES+=("${QB_CLANG_PACKAGES[@]}")
fi
qb_step "packages"; qb_install_packages; qb_step_done
qb_step "configure"; cmake --preset "$preset" >/dev/null; qb_step_done
qb_step "build"; cmake --build --preset "$preset" -j "$(qb_jobs)"; qb_step_done
qb_step "tests"
# Tests keep their settings, documents, logs and named locks away from the
# user's own (a program the user runs meanwhile holds its locks in its
# runtime folder; the simulators the tests start take free ports).
test_home="$QB_ROOT/build/$preset/test-home"
rm -rf "$test_home"; mkdir -p "$test_home/config"
mkdir -m 700 "$test_home/runtime"
# Each CTest test runs a group of a program's cases in one start of the
# program; the cases that skipped themselves are named here, as CTest only
# sees the group.
status=0
HOME="$test_home" XDG_CONFIG_HOME="$test_home/config" XDG_RUNTIME_DIR="$test_home/runtime" \
  ctest --preset "$preset" -j "$(qb_test_jobs)" || status=$?
log="$QB_ROOT/build/$preset/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  skipped=$(grep -a -E '^\[  SKIPPED \] [A-Za-z_][A-Za-z0-9_/]*\.[A-Za-z0-9_/]+' "$log" | awk '{print $4}' | sort -u || true)
  if [ -n "$skipped" ]; then
    echo "cases that skipped themselves:"
    echo "$skipped" | sed 's/^/  /'
  fi
fi
qb_step_done
exit "$status"
