#!/bin/sh
# Replays a new user's trial of the program under Qt's offscreen platform:
# connected to the PCI and the PCI Express simulator, a capture each, every
# pane and the trace window shown, the trace saved, closed and opened again.
# It fails on any error box, empty pane or clipped heading.
#   tools/trial/replay-trial.sh <the trial program>
# The run has a private home, configuration and runtime folder, so a copy of
# the program the user runs meanwhile is not disturbed (nor disturbs it).
set -eu
trial=${1:?usage: replay-trial.sh <trial program>}
folder=$(mktemp -d "${TMPDIR:-/tmp}/qb-trial-XXXXXX")
trap 'rm -rf "$folder"' EXIT INT TERM
mkdir -p "$folder/config" "$folder/runtime"
chmod 700 "$folder/runtime"
HOME="$folder" XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/runtime" \
QT_QPA_PLATFORM=offscreen QB_TEST=1 "$trial"
