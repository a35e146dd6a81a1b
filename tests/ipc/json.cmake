qor_test(NAME json_value_test SOURCES json_parse_test.cpp json_value_test.cpp json_oracle_test.cpp LIBS qoripc)
qor_test(NAME json_threads_test SOURCES json_threads_test.cpp LIBS qoripc THREADS)
