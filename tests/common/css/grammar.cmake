# CSS scanner, grammar, properties and colours.
qor_test(NAME css_scanner_test SOURCES css_scanner_test.cpp LIBS qorcommon)
qor_test(NAME css_test SOURCES css_test.cpp LIBS qorcommon)
qor_test(NAME css_property_test SOURCES css_property_test.cpp LIBS qorcommon)
qor_test(NAME css_color_test SOURCES css_color_test.cpp LIBS qorcommon)
