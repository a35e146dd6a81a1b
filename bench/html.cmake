# The HTML tokenizer and the character-reference decoder.
qor_bench(NAME bench_html_tokenizer SOURCES html_tokenizer.cpp LIBS qorcommon)
