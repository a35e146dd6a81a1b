# Frame round trips over TCP and pipes, with plain sockets as the peer.
qor_bench(NAME bench_ipc_roundtrip SOURCES ipc_roundtrip.cpp LIBS qoripc)
