#!/usr/bin/env bash
# Include rules that keep the layers reading one way, one rule per forbidden direction. The link
# checks (cmake/QorLayering.cmake) catch a call that points the wrong way; these catch an include
# that does, which needs no call to do harm. Lists every offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# rule <folder searched> <extended regex of a forbidden include> <what the rule says>
rule() {
  local hits
  # the viewer's own sources may include their own headers
  hits=$(git grep --untracked -nE "$2" -- "$1/*.h" "$1/*.cpp" ':!viewer/' || true)
  if [ -n "$hits" ]; then
    echo "check-layering: $3:" >&2
    echo "$hits" | sed 's/^/  /' >&2
    status=1
  fi
}

rule src/common/engine '#include *[<"](FL/|X11/|ft2build|freetype/|gui/|prt/|common/stub/)' \
  'the engine never includes a toolkit, printer or stub header'
rule src/common/base '#include *"common/html/' 'base never includes html'
rule . '#include *"viewer/' 'nothing outside viewer/ includes viewer/'
exit $status
