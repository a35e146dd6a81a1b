# The processing-instruction engine with every built-in keyword.
include(${PROJECT_SOURCE_DIR}/tests/common/template/stand_in/catalog_stand_in.cmake)
qor_fuzzer(NAME fuzz_template SOURCES fuzz_template.cpp LIBS qortemplate)
