# The settings-file reader.
qor_fuzzer(NAME fuzz_ini SOURCES fuzz_ini.cpp LIBS qorcommon)
