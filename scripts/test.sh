#!/usr/bin/env bash
# Installs what is missing, builds the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
#   ./scripts/test.sh          the sanitizer build and all tests
#   ./scripts/test.sh tsan     the threaded code (platform, comm, plugins, models) under ThreadSanitizer
#   ./scripts/test.sh release  an optimised build (Release) with the tests, and all tests
#   ./scripts/test.sh fonts    the sanitizer build's tests twice: with wide default
#                              fonts, and with the screen scaled by 1.5
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$QB_ROOT"

preset=${1:-test}
mode=default
case "$preset" in
  test|tsan) ;;
  release) preset=release-test ;;
  fonts) preset=test; mode=fonts; QB_PACKAGES+=("${QB_FONTS_PACKAGES[@]}") ;;
  *) echo "usage: $0 [tsan|release|fonts]" >&2; exit 2 ;;
esac

# intercept_tls_get_addr=0: with this glibc the leak checker of clang 14's
# runtime can read a thread's dynamic TLS blocks wrongly and crash at exit
# (seen once more fonts are installed: "Tracer caught signal 11").
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}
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
run_tests() {
  HOME="$test_home" XDG_CONFIG_HOME="$test_home/config" XDG_RUNTIME_DIR="$test_home/runtime" \
    ctest --preset "$preset" -j "$(qb_test_jobs)" || status=$?
  local log="$QB_ROOT/build/$preset/Testing/Temporary/LastTest.log" skipped
  if [ -f "$log" ]; then
    skipped=$(grep -a -E '^\[  SKIPPED \] [A-Za-z_][A-Za-z0-9_/]*\.[A-Za-z0-9_/]+' "$log" | awk '{print $4}' | sort -u || true)
    if [ -n "$skipped" ]; then
      echo "cases that skipped themselves:"
      echo "$skipped" | sed 's/^/  /'
    fi
  fi
}
if [ "$mode" = fonts ]; then
  # Every default family resolves to a wide font (sans-serif and serif to
  # URW Bookman, monospace to Nimbus Mono PS), then the screen is scaled:
  # no verdict may depend on the fonts or the screen a machine has.
  fonts_conf="$test_home/fontconfig/fonts.conf"
  mkdir -p "$test_home/fontconfig/cache"
  cat >"$fonts_conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <cachedir>$test_home/fontconfig/cache</cachedir>
  <alias binding="strong"><family>sans-serif</family><prefer><family>URW Bookman</family></prefer></alias>
  <alias binding="strong"><family>serif</family><prefer><family>URW Bookman</family></prefer></alias>
  <alias binding="strong"><family>monospace</family><prefer><family>Nimbus Mono PS</family></prefer></alias>
</fontconfig>
FONTS
  echo "--- wide default fonts"
  FONTCONFIG_FILE="$fonts_conf" run_tests
  echo "--- screen scaled by 1.5"
  QT_SCALE_FACTOR=1.5 run_tests
else
  run_tests
fi
qb_step_done
exit "$status"
