# The frame reader of the IPC channels, fed a stream through a local endpoint.
qor_fuzzer(NAME fuzz_ipc_frame SOURCES fuzz_ipc_frame.cpp LIBS qoripc)
