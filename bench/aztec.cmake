# Aztec symbols of 100 B to 3 KB, beside libzint's encoder in the same run.
find_library(ZINT_LIBRARY zint REQUIRED)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
qor_bench(NAME bench_aztec SOURCES aztec.cpp LIBS qoraztec ${ZINT_LIBRARY})
target_include_directories(bench_aztec PRIVATE ${ZINT_INCLUDE_DIR})
