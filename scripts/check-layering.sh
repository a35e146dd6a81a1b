#!/usr/bin/env bash
# Include rules that keep the layers reading one way, one rule per forbidden direction. The link
# checks (cmake/QorLayering.cmake) catch a call that points the wrong way; these catch an include
# that does, which needs no call to do harm. Lists every offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# rule <folders searched> <extended regex of a forbidden include> <what the rule says>
rule() {
  local hits paths=()
  for folder in $1; do
    paths+=("$folder/*.h" "$folder/*.cpp")
  done
  hits=$(git grep --untracked -nE "$2" -- "${paths[@]}" || true)
  if [ -n "$hits" ]; then
    echo "check-layering: $3:" >&2
    echo "$hits" | sed 's/^/  /' >&2
    status=1
  fi
}

rule src/common/engine '#include *[<"](FL/|X11/|ft2build|freetype/|gui/|prt/|common/stub/)' \
  'the engine never includes a toolkit, printer or stub header'
rule src/common/base '#include *"common/html/' 'base never includes html'
# the viewer is the top: no library and no other program includes it (its own tests and fuzz
# targets, which mirror it, do)
rule 'src aztec terminal tools' '#include *"viewer/' 'no library or other program includes viewer/'
exit $status
