# The CSS scanner, grammar, shorthand expansion and colour parser.
qor_fuzzer(NAME fuzz_css SOURCES fuzz_css.cpp LIBS qorcommon)
