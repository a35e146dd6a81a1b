# The script host: programs from the input run inside a template, with a low CPU limit and heap cap.
qor_fuzzer(NAME fuzz_script SOURCES fuzz_script.cpp LIBS qorscript)
