qor_fuzzer(NAME fuzz_json SOURCES fuzz_json.cpp LIBS qoripc)
