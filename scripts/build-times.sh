#!/usr/bin/env bash
# Where a build's time went, from ninja's log of it:
#   ./scripts/build-times.sh [build dir] [count]
# prints the task-seconds of the library objects, the test objects, the
# precompiled headers, moc and the links, the build's span, and the count
# heaviest objects. Read it after a build from scratch (the log keeps one
# line per output, the newest run of each).
set -euo pipefail
dir=${1:-build/test}
count=${2:-20}
log=$dir/.ninja_log
[ -f "$log" ] || { echo "no ninja log in $dir" >&2; exit 1; }
# An edge with several outputs is logged once per output: count its command
# hash once.
objects=$(mktemp)
trap 'rm -f "$objects"' EXIT
awk -v objects="$objects" '
  NR == 1 { next }
  seen[$5]++ { next }
  {
    t = ($2 - $1) / 1000.0
    out = $4
    sub(/^.*\/build\/[^\/]+\//, "", out)
    if (first == "" || $1 < first) first = $1
    if ($2 > last) last = $2
    if (out ~ /\.(gch|pch)$/) kind = "precompiled headers"
    else if (out ~ /_moc\/moc_[^\/]*\.cpp$/) kind = "moc"
    else if (out ~ /_mocs\.cpp\.o$/) kind = "moc output objects"
    else if (out ~ /\.o$/ && out ~ /^tests\//) kind = "test objects"
    else if (out ~ /\.o$/) kind = "library and program objects"
    else if (out ~ /(\.a|\.so)$/ || out ~ /^tests\/[^\/]*$/ || out ~ /^Quorbit5\// || out ~ /^tools\/[^\/]*$/ || out ~ /^bench\/[^\/]*$/ || out ~ /^fuzz\/[^\/]*$/) kind = "links"
    else kind = "other steps"
    sum[kind] += t; n[kind]++; total += t
    if (out ~ /\.o$/) printf "%8.1f %s\n", t, out > objects
  }
  END {
    printf "span of the build: %.0f s; %.0f task-seconds\n", (last - first) / 1000.0, total
    for (k in sum) printf "  %-30s %7.0f s  (%4.1f %%, %d steps)\n", k, sum[k], 100 * sum[k] / total, n[k]
  }
' "$log"
echo "heaviest objects (s):"
sort -rn "$objects" | head -n "$count"
