#!/usr/bin/env bash
# Builds the fuzz targets with clang (every library instrumented) and runs
# each for the given time, several at once, then prints per target the
# executions, the coverage reached, the corpus size and any crash.
#   ./scripts/fuzz.sh [seconds] [target ...]     default 300 s, every target
# QB_FUZZ_JOBS sets how many targets run at once (default: the cores),
# QB_BUILD_JOBS how many compile jobs the build runs (default: the cores).
# QB_FUZZ_PRESET=fuzz-gui builds with the GUI too: its targets include the
# documents opened with their windows and views (offscreen platform), and
# its folders are build/fuzz-gui/ instead of build/fuzz/.
# Each target grows its own corpus in build/fuzz/corpus/<target>/ (seeded
# from tests/fuzz/corpus/<target>/); a crash leaves its input in
# build/fuzz/artifacts/<target>/. Copy an input worth keeping into the seed
# folder so the tests replay it.
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$QB_ROOT"

seconds=${1:-300}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [seconds] [target ...]" >&2; exit 2 ;;
esac
shift || true
jobs=${QB_FUZZ_JOBS:-$(qb_jobs)}
preset=${QB_FUZZ_PRESET:-fuzz}
case "$preset" in
  fuzz|fuzz-gui) ;;
  *) echo "QB_FUZZ_PRESET must be fuzz or fuzz-gui" >&2; exit 2 ;;
esac

QB_PACKAGES+=("${QB_CLANG_PACKAGES[@]}")
qb_step "packages"; qb_install_packages; qb_step_done
qb_step "configure"; cmake --preset "$preset" >/dev/null; qb_step_done
qb_step "build"
if [ $# -gt 0 ]; then
  # Only the targets asked for.
  cmake --build "build/$preset" -j "${QB_BUILD_JOBS:-$(qb_jobs)}" --target "${@/#/fuzz_}"
else
  cmake --build --preset "$preset" -j "${QB_BUILD_JOBS:-$(qb_jobs)}"
fi
qb_step_done

out=build/$preset
manifest=$out/fuzz/targets.txt
declare -A program maxlen seeds
names=()
while read -r name exe cap seed; do
  [ -n "$name" ] || continue
  program[$name]=$exe; maxlen[$name]=$cap; seeds[$name]=$seed
  names+=("$name")
done < "$manifest"
if [ $# -gt 0 ]; then
  for n in "$@"; do
    [ -n "${program[$n]:-}" ] || { echo "no fuzz target $n (have: ${names[*]})" >&2; exit 2; }
  done
  names=("$@")
fi

# Targets that read files write them into a private folder under TMPDIR:
# memory-backed when there is one, as the writers sync every file.
if [ -z "${QB_FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then QB_FUZZ_TMPDIR=/dev/shm; fi
export TMPDIR=${QB_FUZZ_TMPDIR:-${TMPDIR:-/tmp}}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local n=$1
  local corpus=$out/corpus/$n artifacts=$out/artifacts/$n/ log=$out/logs/$n.log
  mkdir -p "$corpus" "$artifacts" "$out/logs"
  touch "$out/logs/$n.start"
  # The first folder receives what the run finds; the seeds are read only.
  "${program[$n]}" "$corpus" "${seeds[$n]}" \
    -max_total_time="$seconds" -max_len="${maxlen[$n]}" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1
}

qb_step "fuzz ${#names[@]} targets for $seconds s, $jobs at once"
for n in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  ( run_one "$n"; echo $? >"$out/logs/$n.rc" ) || true &
done
wait
qb_step_done

failed=0
printf '%-24s %12s %8s %8s  %s\n' target executions cov corpus result
for n in "${names[@]}"; do
  log=$out/logs/$n.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  cov=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  size=$(find "$out/corpus/$n" -type f | wc -l)
  rc=$(cat "$out/logs/$n.rc" 2>/dev/null || echo 1)
  found=$(find "$out/artifacts/$n" -type f -newer "$out/logs/$n.start" 2>/dev/null | tr '\n' ' ')
  if [ "$rc" = 0 ]; then result=ok; else result="FAILED (exit $rc) ${found:-see $log}"; failed=1; fi
  printf '%-24s %12s %8s %8s  %s\n' "$n" "${execs:-?}" "${cov:-?}" "$size" "$result"
done
exit $failed
