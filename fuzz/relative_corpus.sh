#!/bin/sh
# Runs a fuzz target as a user would from a folder of their own, with corpus folders given by
# relative paths: "found" (empty, where new inputs go) and "seeds" (a copy of its seed corpus).
# Passes when the target ran every seed input before fuzzing on and ended with status 0; a target
# that changed its working folder would read no further seed and write nothing where it was asked.
#   relative_corpus.sh TARGET SEED_CORPUS WORK_FOLDER [libFuzzer options...]
set -u
target=$1
seeds=$2
work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/found" "$work/seeds" || exit 1
cp "$seeds"/* "$work/seeds/" || exit 1
files=$(ls "$work/seeds" | wc -l)
cd "$work" || exit 1
"$target" -seed=1 -runs=$((files + 200)) -max_total_time=30 "$@" found seeds >log.txt 2>&1
status=$?
cat log.txt
if [ "$status" -ne 0 ]; then
  echo "relative_corpus: the target ended with $status" >&2
  exit 1
fi
# "#N INITED": N inputs ran before fuzzing began, the seeds and libFuzzer's empty input among them
ran=$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED.*/\1/p' log.txt | head -n 1)
if [ -z "$ran" ] || [ "$ran" -lt "$files" ]; then
  echo "relative_corpus: ${ran:-no} inputs ran before fuzzing, of $files seeds" >&2
  exit 1
fi
echo "relative_corpus: $ran inputs ran before fuzzing, of $files seeds; $(ls found | wc -l) new inputs in found"
