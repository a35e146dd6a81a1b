#!/usr/bin/env bash
# Checks that every tracked C++ file (*.cpp, *.h) is in the committed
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

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0

# one clang-format process per batch of files, batches side by side
status=0
out=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" "$format" --style=file --dry-run --Werror 2>&1) || status=$?
[ $status -eq 0 ] && exit 0
bad=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
if [ -z "$bad" ]; then
  # clang-format itself failed (a bad .clang-format, an unreadable file): show why
  echo "$out" >&2
  echo "check-format: clang-format failed" >&2
  exit 1
fi
echo "check-format: not in the .clang-format style (fix with: $format -i <file>):" >&2
echo "$bad" | sed 's/^/  /' >&2
exit 1
