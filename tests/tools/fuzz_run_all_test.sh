#!/usr/bin/env bash
# Runs fuzz/run_all.sh over a fuzz build of one stand-in target per case: the target's exit
# status and what it prints, and whether the smoke run must pass. Undefined behaviour fails the
# run whether the target stops at it (a fuzz build) or reports it and goes on (a target built
# without -fno-sanitize-recover=undefined).
#
# Usage: tests/tools/fuzz_run_all_test.sh
set -euo pipefail

runner="$(cd "$(dirname "$0")/../../fuzz" && pwd)/run_all.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# exit status | what the target prints | passes?
cases=(
  '0|Done 100 runs in 1 second(s)|yes'
  '0|a.cpp:3:5: runtime error: null pointer passed as argument 1, which is declared to never be null|no'
  '1|a.cpp:3:5: runtime error: signed integer overflow: 2147483647 + 1|no'
  '1|==1==ERROR: AddressSanitizer: heap-buffer-overflow|no'
)

failed=0
for i in "${!cases[@]}"; do
  IFS='|' read -r status says passes <<<"${cases[$i]}"
  build="$tmp/build$i"
  mkdir -p "$build"
  printf '#!/bin/sh\necho "%s" >&2\nexit %s\n' "$says" "$status" >"$build/fuzz_case"
  chmod +x "$build/fuzz_case"
  if bash "$runner" "$build" 1 >"$tmp/out$i" 2>&1; then got=yes; else got=no; fi
  if [ "$got" != "$passes" ]; then
    echo "case $i ($status, $says): run_all.sh passed=$got, expected $passes"
    cat "$tmp/out$i"
    failed=1
  fi
done
exit $failed
