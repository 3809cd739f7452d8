#!/usr/bin/env bash
# Runs one bench_export process and appends its figures, with the load average beside them, to
# a file: for farm-bench, which throws away what the command prints.
# Usage: bench/bench_logged.sh BUILD_DIR FILTER OUT_FILE
set -euo pipefail
echo "load $(cut -d' ' -f1-3 /proc/loadavg) $(date +%T)" >>"$3"
exec "$1/bench_export" --benchmark_filter="$2" >>"$3" 2>&1
