# Blits and rotations of a receipt-sized 1-bit bitmap.
qor_bench(NAME bench_bitmap SOURCES bitmap.cpp LIBS qorcommon)
