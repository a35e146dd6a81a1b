# Framed channels (TCP and local pipes), the select thread and its small threading tools.
list(APPEND QORIPC_SOURCES ipc.cpp tcp.cpp pipe.cpp select_thread.cpp poll.cpp rwlock.cpp)
