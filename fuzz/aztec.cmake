qor_fuzzer(NAME fuzz_aztec SOURCES fuzz_aztec.cpp LIBS qoraztecbarcode)
