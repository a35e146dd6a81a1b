# The text formatter's directive parser.
qor_fuzzer(NAME fuzz_format SOURCES fuzz_format.cpp LIBS qorcommon)
