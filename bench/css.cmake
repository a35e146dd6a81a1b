# Parsing a 50 KB dialog style sheet (and scanning it alone), in MB/s.
qor_bench(NAME bench_css_parse SOURCES css_parse.cpp LIBS qorcommon)
