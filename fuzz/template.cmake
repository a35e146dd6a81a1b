# The processing-instruction engine with every built-in keyword.
qor_fuzzer(NAME fuzz_template SOURCES fuzz_template.cpp LIBS qortemplate)
