#!/usr/bin/env bash
# The main job: set up, build the programs (and benchmarks), and dump the block
# tree of the bundled sample dialog with its drawing calls and their picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCH=ON >/dev/null
cmake --build build/release -j"$jobs"
build/release/tools/htmldump --draw --png build/release/menu.png tests/data/dialogs/menu.html
