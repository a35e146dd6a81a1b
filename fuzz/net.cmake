# The line and block reader of the buffered stream, fed segments from memory.
qor_fuzzer(NAME fuzz_net_io_line SOURCES fuzz_net_io_line.cpp LIBS qorcommon)
