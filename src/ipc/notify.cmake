# The notification client on one TCP channel to the notification server.
list(APPEND QORIPC_SOURCES notify.cpp)
