# Channels, frames and the select thread; the peer test talks to ipc_peer.py.
qor_test(NAME ipc_test SOURCES ipc_test.cpp channel_pair.cpp LIBS qoripc THREADS)
qor_test(NAME ipc_peer_test SOURCES ipc_peer_test.cpp LIBS qoripc THREADS)
qor_test(NAME select_thread_test SOURCES select_thread_test.cpp channel_pair.cpp LIBS qoripc THREADS)
qor_test(NAME poll_test SOURCES poll_test.cpp LIBS qoripc)
qor_test(NAME rwlock_test SOURCES rwlock_test.cpp LIBS qoripc THREADS)
qor_test(NAME ipc_soname_test SOURCES ipc_soname_test.cpp LIBS qoripc)
if(TARGET ipc_soname_test)
  target_compile_definitions(ipc_soname_test PRIVATE QOR_IPC_SHARED_LIB="$<TARGET_FILE:qoripc_shared>")
  add_dependencies(ipc_soname_test qoripc_shared)
endif()
# Misbehaving peers (hostile_peer.py) beside a well-behaved channel, and callbacks without locks.
qor_test(NAME hostile_peer_test SOURCES hostile_peer_test.cpp channel_pair.cpp LIBS qoripc THREADS)
