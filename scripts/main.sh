#!/usr/bin/env bash
# The main job: set up, build the programs (and benchmarks), dump the block tree of
# the bundled sample dialog with its drawing calls and their picture, and show the same
# dialog in the dialog widget on a private X display as the terminal user sees it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCH=ON >/dev/null
cmake --build build/release -j"$jobs"
build/release/tools/htmldump --draw --png build/release/menu.png tests/data/dialogs/menu.html
scripts/with-xvfb.sh build/release/tools/dialogshot --out build/release/menu.screen.png \
  tests/data/dialogs/menu.html
