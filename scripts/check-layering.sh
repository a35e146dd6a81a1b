#!/usr/bin/env bash
# The include rules of the layers, read from the layer table (cmake/QorLayers.cmake): every file
# of the table's folders includes only headers of its own row, of the rows it may use and of the
# outside libraries (FLTK, FreeType, ...) it may use. The link checks of the build read the same
# table; these catch an include that points the wrong way, which needs no call to do harm. Lists
# every offending line, with the two rows it joins; as a row may use only rows below it, no include
# points up. Then the include graph of the whole tree (scripts/include-graph.py): no circle of
# files that include each other. Runs both, fails if either fails.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
cmake -P cmake/QorLayering.cmake || status=1
python3 scripts/include-graph.py || status=1
exit $status
