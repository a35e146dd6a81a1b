#!/usr/bin/env bash
# Every test: the format check of the C++ files, the include rules of the layers, the GoogleTest
# suites under AddressSanitizer and UBSan (the benchmarks are built in that tree too, so that they
# cannot rot, but not run; the screen layer's suites of label x11 one at a time on a private Xvfb
# display), the
# threaded suites again under ThreadSanitizer (the only ones built there), all suites again as
# 32-bit ARM programs under qemu-arm, then each fuzz target for a short fixed time on its
# seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/check-layering.sh
jobs=$(nproc)
fuzz_seconds=${QOR_FUZZ_SECONDS:-20}

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_BENCH=ON >/dev/null
cmake --build build/asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 600 -LE x11
# The screen layer's suites on a private virtual X display, one test at a time.
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  scripts/with-xvfb.sh ctest --test-dir build/asan --output-on-failure -j1 --timeout 600 -L x11

cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DQOR_TSAN=ON >/dev/null
cmake --build build/tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan --output-on-failure -j"$jobs" --timeout 600

# The terminal program is 32-bit ARM: the same suites cross-built for armhf, run under qemu-arm.
cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/armhf-toolchain.cmake" -DCMAKE_BUILD_TYPE=Debug \
  -DQOR_TESTS=ON -DQOR_BENCH=OFF -DQOR_FUZZ=OFF -DQOR_SANITIZE=OFF -DQOR_TSAN=OFF >/dev/null
cmake --build build/armhf -j"$jobs"
ctest --test-dir build/armhf --output-on-failure -j"$jobs" --timeout 600

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_FUZZ=ON \
  -DQOR_TESTS=OFF -DQOR_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
cmake --build build/fuzz -j"$jobs"
# Each fuzz test halts on a UBSan report (its UBSAN_OPTIONS, with fuzz/ubsan.supp, come with it).
ctest --test-dir build/fuzz --output-on-failure -j"$jobs" -L fuzz
