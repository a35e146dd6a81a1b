#pragma once

#include <cstdint>

#include <pthread.h>

// Points where tests replace what the GUI service does with the system: how it starts threads and
// where its id counters begin. Production code never calls the setters.
namespace qorgui::seams {

// Starts body(arg) on a new thread, joinable or detached; 0, or the error number of the failure.
using ThreadStarter = int (*)(pthread_t* thread, void* (*body)(void*), void* arg, bool detached);

// Makes `starter` start every thread of the service from now on (null: the system's threads);
// returns the starter used before.
ThreadStarter setThreadStarter(ThreadStarter starter);

// Starts a thread of the service through the current starter.
int startThread(pthread_t* thread, void* (*body)(void*), void* arg, bool detached);

// The transaction id the next created transaction gets (a negative value counts as 0).
void setNextTransactionId(int32_t next);

} // namespace qorgui::seams
