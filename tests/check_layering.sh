#!/usr/bin/env bash
# The program's folders reach the platform only through its headers: no Qt,
# no SDL, no card internals.  Fails, naming the lines, when one does.
set -euo pipefail
root=${1:?usage: check_layering.sh SOURCE_DIR}
cd "$root"
folders=()
for folder in app view dialogs voice driver resources state; do
    [[ -d $folder ]] && folders+=("$folder")
done
if ((${#folders[@]} == 0)); then
    echo "no program folders found under $root" >&2
    exit 1
fi
if grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/|SDL2?[/.]|SDL_|card/|platform/(qt|headless)/)' "${folders[@]}"; then
    echo "the program includes a header it must not reach" >&2
    exit 1
fi
echo "program folders checked: ${folders[*]}"
