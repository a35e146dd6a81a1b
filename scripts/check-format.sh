#!/usr/bin/env bash
# Checks that every tracked C and C++ file (*.cpp, *.h, *.c) is in the committed
# .clang-format style, with clang-format 14 as Debian 12 ships it (another
# version may format differently). Lists the files that are not; fix one with
#   clang-format-14 -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format 14 is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
version=$("$format" --version | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p')
if [ "$version" != 14 ]; then
  echo "check-format: $format is version ${version:-unknown}, not 14" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
[ ${#files[@]} -eq 0 ] && exit 0

# a broken .clang-format would otherwise show as every file differing
if ! "$format" --style=file --dump-config >/dev/null; then
  echo "check-format: clang-format cannot read .clang-format" >&2
  exit 2
fi

# clang-format on batches of files, side by side (one process per file costs more than the check);
# each names the files that differ in its error reports ("code should be clang-formatted")
bad=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 64 -P "$(nproc)" sh -c '"$0" --style=file --dry-run --Werror "$@" 2>&1 || true' "$format" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "check-format: not in the .clang-format style (fix with: $format -i <file>):" >&2
  echo "$bad" | sed 's/^/  /' >&2
  exit 1
fi
