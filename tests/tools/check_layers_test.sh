#!/usr/bin/env bash
# Runs check_layers.sh on one-file source trees: each case is a file, an include line in it, and
# whether the checker must accept it.
#
# Usage: tests/tools/check_layers_test.sh QT_INCLUDE_DIR
set -euo pipefail

qt="${1:?usage: check_layers_test.sh QT_INCLUDE_DIR}"
checker="$(dirname "$0")/check_layers.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# file | include line | accepted?
cases=(
  'document/a.cpp|#include "document/b.h"|yes'
  'document/a.cpp|#include "shared/layer.h"|yes'
  'editor/a.h|#include "platform/bitmap.h"|yes'
  'output/a.cpp|#include "synthesis/view_composite.h"|yes'
  'project/a.cpp|#include "editor/path_model.h"|yes'
  'app/paths/a.cpp|#include "project/project_file.h"|yes'
  'synthesis/a.cpp|#include <QImage>|yes'
  'synthesis/a.cpp|#include <QAction>|yes'
  'platform/a.cpp|#include <sys/stat.h>|yes'
  'app/a.cpp|#include <QWidget>|yes'
  'document/a.cpp|#include "synthesis/placement.h"|no'
  'editor/a.cpp|#include "document/psd_reader.h"|no'
  'synthesis/a.cpp|#include "output/stereo_pair.h"|no'
  'output/a.cpp|#include "project/project_file.h"|no'
  'shared/a.h|#include "document/default_offsets.h"|no'
  'platform/a.h|#include "shared/layer.h"|no'
  'project/a.cpp|#include "app/main_window.h"|no'
  'output/a.cpp|  #  include <app/widgets.h>|no'
  'platform/a.cpp|#include <QWidget>|no'
  'output/a.cpp|#include <QMessageBox>|no'
  'editor/a.cpp|#include <QtWidgets>|no'
  'synthesis/a.cpp|#include <QtWidgets/QLabel>|no'
  'synthesis/a.cpp|#include <qwidget.h>|no'
  'document/a.cpp|#include "a.h"|no'
  'tools/a.cpp|#include <string>|no'
  'a.cpp|#include <string>|no'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$c"
  rm -rf "$tmp/src" && mkdir -p "$tmp/src/$(dirname "$file")"
  printf '%s\n' "$line" >"$tmp/src/$file"
  if bash "$checker" "$tmp/src" "$qt" >/dev/null 2>&1; then got=yes; else got=no; fi
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: $file with '$line': accepted=$got, expected $want" >&2
    failed=1
  fi
done
# Trees of several files: "file:include file:include ..." and whether the checker must accept it.
trees=(
  'platform/a.cpp:platform/b.h platform/b.cpp:platform/c.h|yes'
  'platform/a.cpp:platform/b.h platform/b.cpp:platform/a.h|no'
  'platform/a.cpp:platform/b.h platform/b.h:platform/c.h platform/c.cpp:platform/a.h|no'
  'platform/a.h:platform/b.h platform/b.cpp:platform/a.h|no'
  'shared/a.cpp:shared/a.h shared/a.h:platform/b.h|yes'
  'app/a.cpp:app/b.h app/b.cpp:app/a.h|yes'
)
for c in "${trees[@]}"; do
  IFS='|' read -r pairs want <<<"$c"
  rm -rf "$tmp/src"
  for pair in $pairs; do
    file="${pair%%:*}"
    mkdir -p "$tmp/src/$(dirname "$file")"
    printf '#include "%s"\n' "${pair#*:}" >>"$tmp/src/$file"
  done
  if bash "$checker" "$tmp/src" "$qt" >/dev/null 2>&1; then got=yes; else got=no; fi
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: the tree $pairs: accepted=$got, expected $want" >&2
    failed=1
  fi
done

((failed == 0)) && echo "check_layers_test: $((${#cases[@]} + ${#trees[@]})) cases ok"
exit "$failed"
