#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and builds programs of another project against it:
# tests/install/consumer with find_package(qor CONFIG), run against the test display server
# (tests/peers/fake_guisvc.py on an AF_UNIX path in the temporary folder) until the dialog it shows
# has arrived there, and a five-line program compiled with `pkg-config --cflags --libs qoripc`
# alone. A cross-built tree (build/armhf) builds both with its toolchain file and runs them under
# its emulator (qemu-arm).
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

# pkg-config alone: the flags of qoripc.pc, and the program finds the library beside the .pc file
# the compiler the consumer's configure settled on (a toolchain file's is not in the cache)
cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$work"/consumer/CMakeFiles/*/CMakeCXXCompiler.cmake)
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs qoripc)
# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++17 tests/install/consumer/ipc_json.cpp $flags -Wl,-rpath,"$libdir" -o "$work/ipc_json"
json=$("${emulator[@]}" "$work/ipc_json")
[ "$json" = '{"a":"x","b":[1,2]}' ] || fail "ipc_json printed: $json"
echo "test-install: $tree installs; find_package(qor) and pkg-config qoripc build programs that run"
