#!/usr/bin/env bash
# Runs a command on a private virtual X display and stops that display afterwards:
#   scripts/with-xvfb.sh CMD [ARGS...]
# Xvfb picks a free display number (-displayfd), 1024x768 at depth 24 and 96 dpi, no TCP
# listener, and admits only clients holding the cookie written to a private XAUTHORITY.
# Fonts come from tests/data/fonts/fonts.conf (the DejaVu folder only). The command's exit
# status is the script's; the Xvfb started here is stopped by its pid also on failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || { echo "usage: $0 CMD [ARGS...]" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qor-xvfb.XXXXXX")
xvfb_pid=""
stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The server loads every cookie of its -auth file whatever display the entry names; the
# client entry for the real display number is added once Xvfb has told it.
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
export XAUTHORITY="$work/auth"
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -auth "$XAUTHORITY" -noreset \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
# Xvfb writes the number once it accepts connections; end of file means it failed to start.
read -r -t 30 display <"$work/displayfd" || true
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"

export DISPLAY=":$display"
export FONTCONFIG_FILE="$root/tests/data/fonts/fonts.conf"
status=0
"$@" || status=$?
exit "$status"
