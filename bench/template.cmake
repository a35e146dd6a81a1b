# Expanding a typical dialog template: twenty keywords and a repetition of fifty rows.
qor_bench(NAME bench_template SOURCES template.cpp LIBS qortemplate)
