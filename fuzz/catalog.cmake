# The text catalog reader.
qor_fuzzer(NAME fuzz_catalog SOURCES fuzz_catalog.cpp LIBS qorcommon)
