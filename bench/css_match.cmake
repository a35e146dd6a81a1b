# Selector matching against 10, 100 and 1000 descendant rules over a deep tree.
qor_bench(NAME bench_css_match SOURCES css_match.cpp LIBS qorenginestub qorcommon)
