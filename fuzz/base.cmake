# Text codecs of the common library: UTF-8 readers, percent and base64 decoding.
qor_fuzzer(NAME fuzz_text_codecs SOURCES fuzz_text_codecs.cpp LIBS qorcommon)
