#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and builds programs of another project against it:
# - tests/install/consumer with find_package(qor CONFIG), run against the test display server
#   (tests/peers/fake_guisvc.py on an AF_UNIX path in the temporary folder) until the dialog it
#   shows has arrived there;
# - tests/install/ipc_component, which asks for the component qoripc alone and links qor::qoripc:
#   it configures and builds while the outside libraries of other components cannot be found (a
#   find module that fails stands in for each; the whole package's consumer fails with them);
# - a project that asks for a component the package does not have: find_package fails, naming it
#   and the package's components;
# - a five-line program compiled with pkg-config alone, by the README's commands: once with the
#   package's libdir as its run path, once found through LD_LIBRARY_PATH;
# - in a desktop tree, the viewer's sample data under share/qor, with which the installed
#   panelscope starts on a private X display and writes a screenshot of the sample dialog.
# A cross-built tree (build/armhf) builds the programs with its toolchain file and runs them under
# its emulator (qemu-arm); it has no viewer.
#   scripts/test-install.sh [BUILD_DIR]      (build/asan unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/asan}
jobs=$(nproc)
cache=$tree/CMakeCache.txt
[ -f "$cache" ] || { echo "test-install: $tree is no configured build tree" >&2; exit 1; }
# a value of the tree's cache ("" when it has none)
cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
toolchain=$(cached CMAKE_TOOLCHAIN_FILE)
emulator=()
if [ -n "$toolchain" ]; then
  emulator=("$(cached QOR_QEMU_ARM)")
fi

work=$(mktemp -d)
peer=""
cleanup() {
  if [ -n "$peer" ]; then
    kill "$peer" 2>/dev/null || true
    wait "$peer" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "test-install: $*" >&2
  exit 1
}

# a partial tree (armhf, TSan) leaves libraries out of `all`: qor_installed builds what installs
cmake --build "$tree" --target qor_installed -j"$jobs" >"$work/build.log" ||
  { cat "$work/build.log" >&2; fail "$tree does not build what it installs"; }
prefix=$work/prefix
cmake --install "$tree" --prefix "$prefix" >"$work/install.log"
libdir=$prefix/lib
echo "test-install: $(find "$libdir" -maxdepth 1 -name '*.a' | wc -l) static and" \
  "$(find "$libdir" -maxdepth 1 -name '*.so.*' -type f | wc -l) shared libraries," \
  "$(find "$prefix/include/qor" -name '*.h' | wc -l) headers, programs: $(ls "$prefix/bin" | tr '\n' ' ')"
soname=$(readelf -d "$libdir/libqoripc.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libqoripc.so.1 ] || fail "libqoripc.so.1 has the SONAME '$soname'"

# the consumer, configured with the tree's own compilers (its toolchain file when cross-built)
consumer=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Debug)
if [ -n "$toolchain" ]; then
  consumer+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
else
  consumer+=(-DCMAKE_C_COMPILER="$(cached CMAKE_C_COMPILER)" -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)")
fi
cmake -S tests/install/consumer -B "$work/consumer" "${consumer[@]}" >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; fail "the consumer does not configure against $prefix"; }
cmake --build "$work/consumer" -j"$jobs" >"$work/consumer.log" ||
  { cat "$work/consumer.log" >&2; fail "the consumer does not build against $prefix"; }
readelf -d "$work/consumer/show_dialog" | grep -q 'NEEDED.*\[libqoripc.so.1\]' ||
  fail "show_dialog does not load libqoripc.so.1"

# the test display server, ready when it has written its address
python3 tests/peers/fake_guisvc.py --unix "$work/gui.sock" --ready "$work/ready" --record "$work/record" \
  >"$work/peer.log" 2>&1 &
peer=$!
for _ in $(seq 400); do
  [ -s "$work/ready" ] && break
  kill -0 "$peer" 2>/dev/null || fail "fake_guisvc.py ended: $(cat "$work/peer.log")"
  sleep 0.05
done
[ -s "$work/ready" ] || fail "fake_guisvc.py did not get ready"
shown=$(cd "$work" && GUI_DISPLAY="$work/gui.sock" "${emulator[@]}" "$work/consumer/show_dialog") ||
  fail "show_dialog failed: $shown"
[ "$shown" = "uiDisplay: 0" ] || fail "show_dialog printed: $shown"
python3 - "$work/record" <<'CHECK' || fail "the dialog did not reach the display server: $(cat "$work/record")"
import json, sys
requests = [json.loads(json.loads(line)["payload"]) for line in open(sys.argv[1])]
sys.exit(0 if any(r.get("action") == "form" and "built against the installed tree" in json.dumps(r)
                  for r in requests) else 1)
CHECK
kill "$peer"
wait "$peer" 2>/dev/null || true
peer=""

# The component qoripc alone: configure and build with a failing find module for each outside
# library that only other components need; the consumer of the whole package must fail with them
# (so they do stand in the way).
refuse=$work/refuse
mkdir -p "$refuse"
for name in Freetype PNG JPEG GIF TIFF X11; do
  echo "message(FATAL_ERROR \"the package looked for ${name}\")" >"$refuse/Find$name.cmake"
done
cmake -S tests/install/consumer -B "$work/refused" "${consumer[@]}" -DCMAKE_MODULE_PATH="$refuse" \
  >"$work/refused.log" 2>&1 && fail "the whole package's consumer configures without its outside libraries"
grep -q "the package looked for" "$work/refused.log" ||
  { cat "$work/refused.log" >&2; fail "the whole package's consumer failed for another reason"; }
cmake -S tests/install/ipc_component -B "$work/ipc_component" "${consumer[@]}" -DCMAKE_MODULE_PATH="$refuse" \
  >"$work/ipc_component.log" 2>&1 ||
  { cat "$work/ipc_component.log" >&2; fail "the consumer of COMPONENTS qoripc looks for other components' libraries"; }
! grep -Eq '^(__pkg_config_checked_)?QRENCODE' "$work/ipc_component/CMakeCache.txt" ||
  fail "the consumer of COMPONENTS qoripc looked for libqrencode"
cmake --build "$work/ipc_component" -j"$jobs" >>"$work/ipc_component.log" 2>&1 ||
  { cat "$work/ipc_component.log" >&2; fail "the consumer of COMPONENTS qoripc does not build"; }
json=$("${emulator[@]}" "$work/ipc_component/ipc_json")
[ "$json" = '{"a":"x","b":[1,2]}' ] || fail "ipc_json of COMPONENTS qoripc printed: $json"

# A component the package does not have fails find_package, with a message that names it and the
# package's components, before any outside library is looked for (the failing find modules again).
mkdir -p "$work/unknown_component"
cat >"$work/unknown_component/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(qor_unknown_component LANGUAGES NONE)
find_package(qor CONFIG REQUIRED COMPONENTS qoripc qornosuch)
CMAKE
cmake -S "$work/unknown_component" -B "$work/unknown_component/build" "${consumer[@]}" \
  -DCMAKE_MODULE_PATH="$refuse" >"$work/unknown_component.log" 2>&1 &&
  fail "find_package(qor) with the component qornosuch configures"
# CMake wraps the message's lines: read it as one
said=$(tr -s ' \n' ' ' <"$work/unknown_component.log")
grep -q "qor has no component qornosuch; its components are: .*qoripc qoripc_choice qoripc_shared" <<<"$said" ||
  { cat "$work/unknown_component.log" >&2; fail "find_package(qor) does not name the unknown component and the package's"; }

# pkg-config alone, as the README shows it (with the tree's compiler, which matches its sanitizer
# flags; a toolchain file's is not in the cache, so the consumer's configure says which): the
# package's libdir as the program's run path, or the loader's path
cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$work"/consumer/CMakeFiles/*/CMakeCXXCompiler.cmake)
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046 # the flags are words
"$cxx" -std=c++17 tests/install/consumer/ipc_json.cpp $(pkg-config --cflags --libs qoripc) \
  -Wl,-rpath,$(pkg-config --variable=libdir qoripc) -o "$work/ipc_json"
json=$(env -u LD_LIBRARY_PATH "${emulator[@]}" "$work/ipc_json")
[ "$json" = '{"a":"x","b":[1,2]}' ] || fail "ipc_json (run path) printed: $json"
# shellcheck disable=SC2046
"$cxx" -std=c++17 tests/install/consumer/ipc_json.cpp $(pkg-config --cflags --libs qoripc) -o "$work/ipc_json_path"
env -u LD_LIBRARY_PATH "${emulator[@]}" "$work/ipc_json_path" >/dev/null 2>&1 &&
  fail "ipc_json without a run path found libqoripc.so.1 without LD_LIBRARY_PATH"
json=$(LD_LIBRARY_PATH=$(pkg-config --variable=libdir qoripc) "${emulator[@]}" "$work/ipc_json_path")
[ "$json" = '{"a":"x","b":[1,2]}' ] || fail "ipc_json (LD_LIBRARY_PATH) printed: $json"
unset PKG_CONFIG_PATH

# The installed viewer with the installed sample data (desktop trees): it starts without an alert
# (one would hold back the screenshot) and shows the sample dialog on the sample terminal.
share=""
if [ -x "$prefix/bin/panelscope" ]; then
  share=$prefix/share/qor
  for file in k480_shape.def k480_shape.png gui.ini menu.html; do
    [ -s "$share/$file" ] || fail "share/qor/$file is not installed"
  done
  mkdir -p "$work/settings"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  APPDATA=$work/settings QOR_COMMAND_PORT=$port scripts/with-xvfb.sh sh -c '
    cd "$1" || exit 1
    "$2/bin/panelscope" --device "$3/k480_shape.def" --config "$3/gui.ini" \
      --screenshot "$1/viewer.png" "$3/menu.html" >"$1/viewer.log" 2>&1 &
    viewer=$!
    for i in $(seq 300); do [ -s "$1/viewer.png" ] && break; sleep 0.1; done
    kill $viewer
    wait $viewer 2>/dev/null || true
    [ -s "$1/viewer.png" ]' sh "$work" "$prefix" "$share" ||
    fail "the installed panelscope wrote no screenshot: $(cat "$work/viewer.log")"
  # the sample terminal's display, with the sample dialog's header colour in it (ImageMagick by its
  # full path: another convert may come first in PATH)
  size=$(/usr/bin/identify -format '%w x %h' "$work/viewer.png")
  colours=$(/usr/bin/convert "$work/viewer.png" -format %c histogram:info:-)
  if [ "$size" != "240 x 320" ] || ! grep -qi '#004080' <<<"$colours"; then
    fail "the installed panelscope's screenshot is not the sample dialog ($size)"
  fi
fi
echo "test-install: $tree installs; find_package(qor) with and without COMPONENTS and pkg-config qoripc" \
  "build programs that run${share:+; the installed panelscope starts with share/qor}"
