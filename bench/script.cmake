# One "<?js" run: heap creation, a small program, teardown; the bare engine as its peer.
qor_bench(NAME bench_script SOURCES script.cpp LIBS qorscript)
