#!/usr/bin/env bash
# Builds the release tree and runs every benchmark of the screen layer, the GUI service, the
# printer, the viewer and the terminal's transport, printing their tables (docs/performance.md
# says what each measures and holds the results):
#   scripts/bench.sh [REGEX]
# REGEX keeps only the benchmark programs whose name it matches (bench_gui_roundtrip, ...).
# Benchmarks that draw run on a private virtual X display (scripts/with-xvfb.sh). Every program is
# pinned with taskset to QOR_BENCH_CPUS (default 2-7), its X server with it; the round trips to
# QOR_BENCH_PAIR_CPUS (default 2,3): caller, receive thread and responder share two cores.
# QOR_BENCH_REPETITIONS (default 3) repetitions each, medians reported; the JSON results are kept
# in build/release/bench-results/. Benchmarks are never run by CI (.ci/run builds them in the ASan
# tree only).
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:-.}
cpus=${QOR_BENCH_CPUS:-2-7}
pair=${QOR_BENCH_PAIR_CPUS:-2,3}
repetitions=${QOR_BENCH_REPETITIONS:-3}
build=build/release
results=$build/bench-results

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# the suites' test-support library is one benchmark's responder (bench_gui_dialogs); only the
# benchmark targets are built
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=ON -DQOR_BENCH=ON "${launcher[@]}" >/dev/null

# name, then "x" for a program that needs the X display
benchmarks=(
  "bench_gui_inline -"
  "bench_gui_dialogs -"
  "bench_gui_roundtrip -"
  "bench_prt_text -"
  "bench_prt_band -"
  "bench_prt_print -"
  "bench_widgets x"
  "bench_screen_images x"
  "bench_dialog_draw x"
  "bench_screen_backgrounds x"
  "bench_screen_scroll_area x"
  "bench_viewer x"
  "bench_socket_owner -"
  "bench_viewer_printer x"
)
targets=()
for entry in "${benchmarks[@]}"; do
  name=${entry%% *}
  [[ $name =~ $filter ]] && targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no benchmark matches '$filter'" >&2; exit 2; }
cmake --build "$build" -j"${QOR_BENCH_JOBS:-3}" --target "${targets[@]}"
mkdir -p "$results"

echo "machine: $(nproc --all) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); pinned to $cpus"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

status=0
for entry in "${benchmarks[@]}"; do
  name=${entry%% *}
  display=${entry##* }
  [[ $name =~ $filter ]] || continue
  program=$build/bench/$name
  [ -x "$program" ] || { echo "== $name: not built in this tree, skipped"; continue; }
  pin=$cpus
  args=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
        --benchmark_out="$results/$name.json" --benchmark_out_format=json)
  case $name in
    bench_gui_roundtrip) pin=$pair ;;
    # their ratios compare with a benchmark that runs earlier in the same repetition
    bench_prt_print | bench_dialog_draw) ;;
    *) args+=(--benchmark_enable_random_interleaving=true) ;;
  esac
  echo
  echo "== $name (CPUs $pin; load average $(cut -d' ' -f1-3 /proc/loadavg))"
  run_status=0
  if [ "$display" = x ]; then
    # the viewer's settings go to a folder of this run
    appdata=$(mktemp -d)
    APPDATA=$appdata taskset -c "$pin" scripts/with-xvfb.sh "$program" "${args[@]}" || run_status=$?
    rm -rf "$appdata"
  else
    taskset -c "$pin" "$program" "${args[@]}" || run_status=$?
  fi
  if [ "$run_status" -ne 0 ]; then
    echo "== $name failed ($run_status)" >&2
    status=1
  fi
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); results in $results/"
exit $status
