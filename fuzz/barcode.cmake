# Barcode instructions and the barcode encoders.
qor_fuzzer(NAME fuzz_barcode SOURCES fuzz_barcode.cpp LIBS qorbarcode)
