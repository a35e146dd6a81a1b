#!/usr/bin/env bash
# The main job: set up, build the programs (and benchmarks), dump the block tree of
# the bundled sample dialog with its drawing calls and their picture, show the same
# dialog in the dialog widget on a private X display as the terminal user sees it,
# and end with the viewer showing the sample dialog on the sample terminal, its display
# written as a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCH=ON >/dev/null
cmake --build build/release -j"$jobs"
build/release/tools/htmldump --draw --png build/release/menu.png tests/data/dialogs/menu.html
scripts/with-xvfb.sh build/release/tools/dialogshot --out build/release/menu.screen.png \
  tests/data/dialogs/menu.html

# The viewer: the sample dialog on the sample terminal, with settings of its own and a command
# port of its own, on a private X display; its display group is written as a PNG, then it is
# stopped by its process id.
viewer_settings=$(mktemp -d)
viewer_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rm -f build/release/viewer.png
APPDATA=$viewer_settings QOR_COMMAND_PORT=$viewer_port scripts/with-xvfb.sh sh -c '
  build/release/viewer/panelscope --device viewer/data/k480_shape.def \
    --screenshot build/release/viewer.png tests/data/dialogs/menu.html &
  viewer=$!
  for i in $(seq 300); do [ -s build/release/viewer.png ] && break; sleep 0.1; done
  kill $viewer
  wait $viewer 2>/dev/null || true
  [ -s build/release/viewer.png ]'
rm -rf "$viewer_settings"
echo "viewer: wrote build/release/viewer.png"
