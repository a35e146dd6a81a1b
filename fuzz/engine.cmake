# The engine's document load: arbitrary bytes as a page with arbitrary CSS, into the device-less back end.
qor_fuzzer(NAME fuzz_engine_load SOURCES fuzz_engine_load.cpp LIBS qorenginestub qorcommon)
