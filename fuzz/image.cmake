# The image readers and the PNG writer, and the inlining of image files into data URLs.
qor_fuzzer(NAME fuzz_bmp SOURCES fuzz_bmp.cpp LIBS qorcommon)
qor_fuzzer(NAME fuzz_png SOURCES fuzz_png.cpp LIBS qorcommon)
qor_fuzzer(NAME fuzz_jpeg SOURCES fuzz_jpeg.cpp LIBS qorcommon)
qor_fuzzer(NAME fuzz_resource_inline SOURCES fuzz_resource_inline.cpp LIBS qorcommon)
