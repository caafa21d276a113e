#!/usr/bin/env bash
# Builds the explorer in the sanitizer build (preset test, only the
# program, the plug-ins and the data it needs) and runs it: walks through
# the program as a curious user does, each in a child process of its own
# with private folders and ports, and for each failure prints the seed,
# the log and the shortest walk that still fails, as a replay file.
#   ./scripts/explore.sh [--seed N] [--minutes M] [--board KIND] [--replay FILE]
# Default: every board kind (none, pci, pcix, vme, pcie, host), 10 minutes
# in all, a seed from the clock (printed). Replay files of failures go to
# build/test/explore/ (QB_EXPLORE_OUT moves them).
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$QB_ROOT"

args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seed|--minutes|--board|--replay)
      [ $# -ge 2 ] || { echo "usage: $0 [--seed N] [--minutes M] [--board KIND] [--replay FILE]" >&2; exit 2; }
      value=$2
      if [ "$1" = --replay ]; then value=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); fi
      args+=("$1" "$value"); shift 2 ;;
    -h|--help)
      echo "usage: $0 [--seed N] [--minutes M] [--board KIND] [--replay FILE]"; exit 0 ;;
    *) echo "unknown argument $1" >&2
       echo "usage: $0 [--seed N] [--minutes M] [--board KIND] [--replay FILE]" >&2; exit 2 ;;
  esac
done

QB_PACKAGES+=("${QB_CLANG_PACKAGES[@]}")
qb_step "packages"; qb_install_packages; qb_step_done
qb_step "configure"; cmake --preset test >/dev/null; qb_step_done
jobs=$(qb_jobs); [ "$jobs" -le 6 ] || jobs=6
qb_step "build"; cmake --build build/test --target qb_explorer -j "$jobs"; qb_step_done

out=${QB_EXPLORE_OUT:-$QB_ROOT/build/test/explore}
mkdir -p "$out"
qb_step "explore"
status=0
QT_QPA_PLATFORM=offscreen \
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/test/tools/qb_explorer --out "$out" "${args[@]}" || status=$?
qb_step_done
exit $status
