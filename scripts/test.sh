#!/usr/bin/env bash
# Installs what is missing, builds the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
#   ./scripts/test.sh        the sanitizer build and all tests
#   ./scripts/test.sh tsan   the threaded code (platform, comm, plugins, models) under ThreadSanitizer
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$QB_ROOT"

preset=${1:-test}
case "$preset" in
  test|tsan) ;;
  *) echo "usage: $0 [tsan]" >&2; exit 2 ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export QT_QPA_PLATFORM=offscreen
qb_step "packages"; qb_install_packages; qb_step_done
qb_step "configure"; cmake --preset "$preset" >/dev/null; qb_step_done
qb_step "build"; cmake --build --preset "$preset" -j "$(qb_jobs)"; qb_step_done
qb_step "tests"
# Tests keep their settings, documents and logs away from the user's own.
test_home="$QB_ROOT/build/$preset/test-home"
rm -rf "$test_home"; mkdir -p "$test_home/config"
HOME="$test_home" XDG_CONFIG_HOME="$test_home/config" ctest --preset "$preset" -j "$(qb_jobs)"
qb_step_done
