#!/usr/bin/env bash
# Installs the npm packages the tests use as outside readers (ag-psd reads our layered PSD back).
set -euo pipefail
dir="$(cd "$(dirname "$0")" && pwd)"
if [ ! -f "$dir/package.json" ]; then exit 0; fi
if ! command -v npm >/dev/null 2>&1; then
  SUDO=$( [ "$(id -u)" -eq 0 ] || echo sudo )
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
if [ -d "$dir/node_modules" ] && [ "$dir/node_modules/.package-lock.json" -nt "$dir/package.json" ]; then exit 0; fi
cd "$dir" && npm install --no-audit --no-fund --silent
