# The notification client against notify_server.py, a server written apart from it.
qor_test(NAME notify_test SOURCES notify_test.cpp LIBS qoripc THREADS)
qor_test(NAME notify_pool_test SOURCES notify_pool_test.cpp LIBS qoripc THREADS)
