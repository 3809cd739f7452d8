#!/usr/bin/env bash
# Checks that the folders under src/ include each other one way only:
#
#   platform <- shared <- document, synthesis, editor <- output, project <- app
#
# A file may include its own folder and the folders of the tiers below its own; folders of one tier
# do not include each other. Inside a folder of the core the files include one way too: no file's
# header or source includes, through others, a header whose source includes it back (a file is
# its .h and .cpp together). src/app is left out of that rule: the command table holds the
# window's handlers and the window is built from the table, so the two name each other. Outside
# src/app nothing includes a header of the Qt Widgets module: the core has no widgets. Prints each
# include that breaks a rule and fails if there is one.
#
# Usage: tests/tools/check_layers.sh SRC_DIR QT_INCLUDE_DIR
#   QT_INCLUDE_DIR holds QtCore/, QtGui/ and QtWidgets/ (e.g. /usr/include/x86_64-linux-gnu/qt6).
set -euo pipefail

src="${1:?usage: check_layers.sh SRC_DIR QT_INCLUDE_DIR}"
qt="${2:?usage: check_layers.sh SRC_DIR QT_INCLUDE_DIR}"

declare -A tier=([platform]=0 [shared]=1 [document]=2 [synthesis]=2 [editor]=2 [output]=3
  [project]=3 [app]=4)

[[ -d "$src" ]] || { echo "check_layers: no folder $src" >&2; exit 2; }
[[ -f "$qt/QtWidgets/QWidget" ]] || { echo "check_layers: no Qt Widgets headers in $qt" >&2; exit 2; }

# The Widgets module's headers by name. The few that only forward to a Qt Gui or Qt Core header
# (qaction.h, qshortcut.h, ...) are not widgets.
declare -A widget_header=()
for h in "$qt"/QtWidgets/*; do
  name="${h##*/}"
  [[ -e "$qt/QtGui/$name" || -e "$qt/QtCore/$name" ]] || widget_header[$name]=1
done

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
faults=0
edges=()  # "includer included", each a file without its .h or .cpp
fault() {
  echo "$1: $2" >&2
  faults=$((faults + 1))
}

while IFS= read -r -d '' file; do
  rel="${file#"$src"/}"
  folder="${rel%%/*}"
  if [[ "$rel" != */* || -z "${tier[$folder]+x}" ]]; then
    fault "$rel" "not in a layer folder (${!tier[*]})"
    continue
  fi
  own="${tier[$folder]}"
  while IFS= read -r hit; do
    line="${hit%%:*}"
    text="${hit#*:}"
    [[ "$text" =~ $include_re ]] || continue
    quote="${BASH_REMATCH[1]}"
    target="${BASH_REMATCH[2]}"
    where="$rel:$line"
    top="${target%%/*}"
    if [[ "$target" == */* && -n "${tier[$top]+x}" ]]; then
      [[ "$folder" != app && "${target%.*}" != "${rel%.*}" ]] && edges+=("${rel%.*} ${target%.*}")
      if [[ "$top" != "$folder" && "${tier[$top]}" -ge "$own" ]]; then
        fault "$where" "$folder/ includes $target; only the folders below its tier may be included"
      fi
    elif [[ "$quote" == '"' ]]; then
      fault "$where" "includes \"$target\"; name a project header by its folder under src/"
    elif [[ "$folder" != app ]]; then
      if [[ "$top" == QtWidgets ]] || [[ "$target" != */* && -n "${widget_header[$target]+x}" ]]; then
        fault "$where" "$folder/ includes the Qt Widgets header <$target>; widgets live in src/app"
      fi
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

# tsort names the files of a loop, one a line, after its own heading.
if ((${#edges[@]} > 0)) && ! loop="$(printf '%s\n' "${edges[@]}" | tsort 2>&1 >/dev/null)"; then
  fault "$(grep -v 'input contains a loop' <<<"$loop" | sed 's/^tsort: //' | paste -sd' ')" \
    "these files include each other in a loop"
fi

if ((faults > 0)); then
  echo "check_layers: $faults include(s) break the layer order" >&2
  exit 1
fi
echo "check_layers: every include of $src runs one way"
