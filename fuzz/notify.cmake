# Messages from the notification server, handed to the client's dispatch.
qor_fuzzer(NAME fuzz_notify_message SOURCES fuzz_notify_message.cpp LIBS qoripc)
