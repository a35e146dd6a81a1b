# The text formatter, with snprintf beside it.
qor_bench(NAME bench_format SOURCES format.cpp LIBS qorcommon)
