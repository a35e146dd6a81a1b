# Expanding a typical dialog template: twenty keywords and a repetition of fifty rows.
include(${PROJECT_SOURCE_DIR}/tests/common/template/stand_in/catalog_stand_in.cmake)
qor_bench(NAME bench_template SOURCES template.cpp LIBS qortemplate)
