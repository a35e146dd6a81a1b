#!/usr/bin/env bash
# Writes the golden dumps and drawing logs of the sample dialogs (tests/data/dialogs/<page>.dump.txt
# and <page>.draw.txt) and of the layout pages (tests/data/layout) from the current engine, one page
# per case of the golden tests, then the screen layer's golden pictures (tests/data/widgets/*.screen.png,
# and dialogshot's pictures of the sample dialogs, tests/data/dialogs/<page>.screen.png, their pressed
# and focused looks, <page>.looks.screen.png, and of pages after played events,
# tests/data/dialogshot/*.screen.png) and the toolkit's font list (tests/data/fonts/fltk-fonts.txt) on
# the virtual X display, the printed sample receipts (tests/data/receipts/*.print.png), the receipt
# of the end-to-end run with the request its printer receives (tests/e2e/receipt/data), the
# Printer Output window (tests/data/viewer/printer_window.png), and the viewer road's screenshots and
# printer window (tests/e2e/viewer/golden); review the change with git diff.
#   scripts/regen-goldens.sh [build dir, default build/asan]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target engine_test
QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" "$build"/tests/common/engine/engine_test --gtest_filter='Dialogs/GoldenDialog.*:Drawings/GoldenDrawing.*:LayoutPages/*:LayoutDrawings/*'
rm -f tests/data/dialogs/*.actual.txt tests/data/layout/*.actual.txt
if [ -d src/prt ]; then
  cmake --build "$build" -j"$(nproc)" --target prtrender_test
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" "$build"/tests/prt/prtrender_test \
    --gtest_filter='Prtrender.SampleReceipt:Prtrender.PicturesAndGreyBars'
  rm -f tests/data/receipts/*.actual.png
fi
if [ -d tests/e2e/receipt ]; then
  cmake --build "$build" -j"$(nproc)" --target e2e_receipt_test
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" "$build"/tests/e2e/receipt/e2e_receipt_test --gtest_filter='ReceiptE2E.PrintURL'
  rm -f tests/e2e/receipt/data/*.actual.*
fi
if [ -d src/gui/widgets ]; then
  cmake --build "$build" -j"$(nproc)" --target widgets_x11_test
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" scripts/with-xvfb.sh "$build"/tests/gui/widgets/widgets_x11_test \
    --gtest_filter='*Golden*:FontsX11Test.LiveListIsTheCheckedInList'
  rm -f tests/data/widgets/*.actual.png
fi
if [ -d src/gui/images ]; then
  cmake --build "$build" -j"$(nproc)" --target screen_images_x11_test
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" scripts/with-xvfb.sh "$build"/tests/gui/images/screen_images_x11_test \
    --gtest_filter='ImagesX11.WarningIcon'
  rm -f tests/data/widgets/*.actual.png
fi
if [ -f src/gui/htmlwidget.cpp ]; then
  cmake --build "$build" -j"$(nproc)" --target htmlwidget_x11_test
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" scripts/with-xvfb.sh "$build"/tests/gui/htmlwidget_x11_test \
    --gtest_filter='Dialogs/DialogShot.*:DialogShotEvents.*:Dialogs/SampleLooks.*:ButtonAdapter.PressedLookAndPaddedContent:ChoiceAdapter.LabelsAreDrawnAsWritten'
  rm -f tests/data/dialogs/*.actual.png tests/data/dialogshot/*.actual.png tests/data/widgets/*.actual.png
  cmake --build "$build" -j"$(nproc)" --target htmlwidget_scroll_area_x11_test
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" scripts/with-xvfb.sh "$build"/tests/gui/htmlwidget_scroll_area_x11_test \
    --gtest_filter='HtmlWidgetScrollAreaX11.ThreePaintPaths'
  rm -f tests/data/scroll_areas/*.actual.png
fi
if [ -d viewer/printer ]; then
  cmake --build "$build" -j"$(nproc)" --target viewer_printer_x11_test
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" scripts/with-xvfb.sh "$build"/tests/viewer/printer/viewer_printer_x11_test \
    --gtest_filter='PrinterWindowTest.ShowsTheReceipt'
  rm -f tests/data/viewer/*.actual.png
fi
if [ -d tests/e2e/viewer ]; then
  cmake --build "$build" -j"$(nproc)" --target viewer_road_e2e_test panelscope
  QOR_REGEN_GOLDENS=1 QOR_SOURCE_DIR="$PWD" scripts/with-xvfb.sh "$build"/tests/e2e/viewer/viewer_road_e2e_test
  rm -f tests/e2e/viewer/golden/*.actual.png
fi
git status --short tests/data/dialogs tests/data/dialogshot tests/data/scroll_areas tests/data/layout tests/data/widgets tests/data/fonts \
  tests/data/receipts tests/data/viewer tests/e2e/receipt/data tests/e2e/viewer/golden
