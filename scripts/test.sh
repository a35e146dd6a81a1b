#!/usr/bin/env bash
# Every test: the format check of the C++ files, the include rules of the layers, the GoogleTest
# suites under AddressSanitizer and UBSan (the benchmarks are built in that tree too, so that they
# cannot rot, but not run), all on a private Xvfb display, where the screen layer's suites of label
# x11 and the roads of label e2e run one at a time beside the others; the install of that tree with
# programs built against it, the threaded suites, the x11 suites and the roads again under
# ThreadSanitizer (the only ones built there, each program run whole), all suites again as 32-bit
# ARM programs under qemu-arm, then each fuzz target for a short fixed time on its seed corpus.
# Each stage prints its wall-clock time and the CPU time (user and system) of everything it ran;
# a table of all stages and their total closes the run, also when a stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# nproc counts the CPUs this process may use: under `taskset -c 0,1` it is 2.
jobs=$(nproc)
# CI's budget is 30 minutes on 2 cores for the whole run (docs/ci.md): a few seconds per fuzz target.
fuzz_seconds=${QOR_FUZZ_SECONDS:-3}
# Line tables are all the sanitizer reports and the emulator's backtraces need; full debug
# information would double the compile and link time of every tree.
debug_flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# CPU seconds (user, system) of the children this shell has waited for, from /proc.
ticks=$(getconf CLK_TCK)
child_cpu() {
  local stat
  read -r stat </proc/$$/stat
  # the fields after the command name; cutime and cstime are fields 16 and 17 of the whole line
  set -- ${stat##*) }
  echo "${14} ${15}"
}
stages=()
current=""
run_start=$EPOCHREALTIME
read -r run_user run_sys <<<"$(child_cpu)"
# stage <name> <command...>: runs one stage, then prints and records its times.
stage() {
  local name=$1 start=$EPOCHREALTIME user sys user2 sys2 line
  shift
  current=$name
  read -r user sys <<<"$(child_cpu)"
  echo "== stage $name" >&2
  "$@"
  read -r user2 sys2 <<<"$(child_cpu)"
  line=$(awk -v n="$name" -v w="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN{print b-a}')" \
    -v u=$((user2 - user)) -v s=$((sys2 - sys)) -v t="$ticks" \
    'BEGIN{printf "%-14s %7.0f s wall %7.0f s user %6.0f s sys\n", n, w, u/t, s/t}')
  stages+=("$line")
  current=""
  echo "== stage $line" >&2
}
summary() {
  local status=$? user sys
  [ -z "$current" ] && [ ${#stages[@]} -eq 0 ] && return
  read -r user sys <<<"$(child_cpu)"
  {
    echo "== stage times ($jobs jobs)"
    printf '   %s\n' "${stages[@]}"
    awk -v w="$(awk -v a="$run_start" -v b="$EPOCHREALTIME" 'BEGIN{print b-a}')" \
      -v u=$((user - run_user)) -v s=$((sys - run_sys)) -v t="$ticks" \
      'BEGIN{printf "   %-14s %7.0f s wall %7.0f s user %6.0f s sys (CPU %.1f min)\n", "total", w, u/t, s/t, (u+s)/t/60}'
    if [ "$status" -ne 0 ]; then echo "== failed in stage ${current:-?}"; fi
  } >&2
}
trap summary EXIT

asan_env=(env ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
checks() {
  scripts/check-format.sh
  scripts/check-layering.sh
}
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

# A run from a clean checkout writes about 5 GB of trees under build/ (the ASan tree 4 GB), and the
# compilers' temporary files go to ${TMPDIR:-/tmp}. Say so at the start when the disk has less room
# than that, rather than leave a full disk to show as a compiler or linker crash in the middle.
room() {
  local dir avail
  for dir in "$PWD" "${TMPDIR:-/tmp}"; do
    avail=$(df -Pk "$dir" 2>/dev/null | awk 'NR == 2 { print $4 }') || continue
    if [ "${avail:-0}" -lt $((6 * 1024 * 1024)) ]; then
      echo "warning: only $((${avail:-0} / 1024)) MB free under $dir; a run from a clean checkout" \
        "writes about 5 GB" >&2
    fi
  done
}

room
stage setup scripts/setup.sh
stage checks checks

# clang: it compiles this tree in about 60 % of GCC's CPU time (a tree configured before keeps its
# compilers).
CC=clang CXX=clang++ stage asan-build configure build/asan "${debug_flags[@]}" -DQOR_SANITIZE=ON -DQOR_BENCH=ON
# Twice as many jobs as CPUs: a good part of this stage waits on sockets and peer processes. The
# x11 and e2e tests take the display one at a time (their lock), first, beside the others.
stage asan-test "${asan_env[@]}" \
  scripts/with-xvfb.sh ctest --test-dir build/asan --output-on-failure -j"$((jobs * 2))" --timeout 600
# The libraries install: the ASan tree, which is built whole already, into a temporary prefix; a
# program of another project built against it with find_package(qor) shows a dialog on the test
# display server, and one built with pkg-config's flags for qoripc runs.
stage install "${asan_env[@]}" scripts/test-install.sh build/asan

# ThreadSanitizer writes its reports to files, those of the programs the suites start (the viewer,
# dialogshot, the terminal's programs) as well as the suites' own: a stage fails on any of them.
tsan_reports=$PWD/build/tsan/tsan-reports
tsan() {
  local status=0
  rm -rf "$tsan_reports"
  mkdir -p "$tsan_reports"
  (
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$tsan_reports/report"
    "$@"
  ) || status=$?
  if compgen -G "$tsan_reports/report.*" >/dev/null; then
    echo "== ThreadSanitizer reports:" >&2
    cat "$tsan_reports"/report.* >&2
    status=1
  fi
  return "$status"
}
stage tsan-build configure build/tsan "${debug_flags[@]}" -DQOR_TSAN=ON
# The threaded suites, and the screen layer, the viewer and its tools and the roads once more,
# without AddressSanitizer. Here each GoogleTest program runs whole, all its cases in one process as
# a developer runs it, where the ASan pass ran every case alone: no program passes case by case yet
# fails whole, and the pass costs less than a process a case. The tree's other tests go through
# ctest.
tsan_suites() {
  local status=0
  scripts/with-xvfb.sh scripts/suites-whole.py build/tsan -j"$jobs" --runs whole --timeout 600 || status=1
  ctest --test-dir build/tsan --output-on-failure -j"$jobs" --timeout 600 -LE '^(threads|x11|e2e)$' || status=1
  return "$status"
}
stage tsan-test tsan tsan_suites

# The terminal program is 32-bit ARM: the same suites cross-built for armhf, run under qemu-arm.
stage armhf-build configure build/armhf -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/armhf-toolchain.cmake" \
  "${debug_flags[@]}" -DQOR_TESTS=ON -DQOR_BENCH=OFF -DQOR_FUZZ=OFF -DQOR_SANITIZE=OFF -DQOR_TSAN=OFF
stage armhf-test ctest --test-dir build/armhf --output-on-failure -j"$jobs" --timeout 600

# -O1 with line tables, as libFuzzer's own guide builds its targets.
CC=clang CXX=clang++ stage fuzz-build configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_FUZZ=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DQOR_TESTS=OFF -DQOR_FUZZ_SECONDS="$fuzz_seconds"
# Each fuzz test halts on a UBSan report (its UBSAN_OPTIONS come with it).
stage fuzz-run ctest --test-dir build/fuzz --output-on-failure -j"$jobs" -L fuzz
