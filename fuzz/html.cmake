# The HTML tokenizer with the character-reference decoder and the readers built on it.
qor_fuzzer(NAME fuzz_html_tokenizer SOURCES fuzz_html_tokenizer.cpp LIBS qorcommon)
