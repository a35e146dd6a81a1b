# Styling one element: matching a dialog-sized sheet with the cascade, and building its box.
qor_bench(NAME bench_style SOURCES style.cpp LIBS qorenginestub qorcommon)
