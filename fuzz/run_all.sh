#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each, starting from its seed
# corpus (fuzz/corpus/<target>) and the inputs kept under fuzz/regressions/<target>, and fails
# when a target finds a crash, a hang, a memory limit broken or undefined behaviour (the fuzz
# build stops at the first; a report in the log fails the run as well, for a target built
# without that). A target's own libFuzzer options
# (one a line, after the common ones, so they win) stand in fuzz/corpus/<target>.options.
set -euo pipefail
build="$(cd "${1:-build-fuzz}" && pwd)"
seconds="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
shopt -s nullglob
targets=("$build"/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then echo "no fuzz targets"; exit 0; fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The targets' scratch folders go here too: libFuzzer ends a run without the exit handlers.
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"
for t in "${targets[@]}"; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  name="$(basename "$t")"
  corpus="$work/$name"
  mkdir -p "$corpus"
  for seeds in "$root/fuzz/corpus/$name" "$root/fuzz/regressions/$name"; do
    if [ -d "$seeds" ]; then cp -r "$seeds/." "$corpus/"; fi
  done
  options=()
  if [ -f "$root/fuzz/corpus/$name.options" ]; then
    while read -r opt; do
      case "$opt" in ''|'#'*) ;; *) options+=("$opt") ;; esac
    done <"$root/fuzz/corpus/$name.options"
  fi
  log="$work/$name.log"
  if ! (cd "$work" && "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 "${options[@]}" "$corpus" >"$log" 2>&1) ||
    grep -q 'runtime error:' "$log"; then
    tail -n 60 "$log"
    echo "fuzz target $name FAILED"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  peak=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  echo "fuzz $name: $runs runs in ${seconds}s, peak ${peak} MB, no crash"
done
