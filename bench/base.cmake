# Text codecs and checksums of the common library; CRC-32 beside zlib's.
qor_bench(NAME bench_text_codecs SOURCES text_codecs.cpp LIBS qorcommon ZLIB::ZLIB)
