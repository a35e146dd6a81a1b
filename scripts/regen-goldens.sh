#!/usr/bin/env bash
# Writes the golden dumps and drawing logs of the sample dialogs (tests/data/dialogs/<page>.dump.txt
# and <page>.draw.txt) from the current engine, one page per case of the golden tests; review the
# change with git diff.
#   scripts/regen-goldens.sh [build dir, default build/asan]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target engine_test
QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" "$build"/tests/common/engine/engine_test --gtest_filter='Dialogs/GoldenDialog.*:Drawings/GoldenDrawing.*'
rm -f tests/data/dialogs/*.actual.txt
git status --short tests/data/dialogs
