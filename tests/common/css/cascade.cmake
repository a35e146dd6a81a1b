qor_test(NAME css_match_test SOURCES css_match_test.cpp LIBS qorenginestub qorcommon)
