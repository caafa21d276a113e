#!/usr/bin/env bash
# Installs what is missing, builds the program (release) and starts it.
# Arguments are passed on to the program.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$QB_ROOT"

qb_step "packages"; qb_install_packages; qb_step_done
qb_step "configure"; cmake --preset release >/dev/null; qb_step_done
qb_step "build"; cmake --build --preset release -j "$(qb_jobs)"; qb_step_done

program="$QB_ROOT/build/release/Quorbit5/Quorbit5"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: set DISPLAY (or run under xvfb-run) to see the window." >&2
fi
echo "==> starting $program"
exec "$program" "$@"
