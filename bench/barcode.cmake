# Barcode instruction expansion and Code 128, beside libzint's Code 128 in the same run.
find_library(ZINT_LIBRARY zint REQUIRED)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
qor_bench(NAME bench_barcode SOURCES barcode.cpp LIBS qorbarcode ${ZINT_LIBRARY})
target_include_directories(bench_barcode PRIVATE ${ZINT_INCLUDE_DIR})
