#pragma once

#include <cstdint>

#include <pthread.h>

// Points where tests replace what the GUI service does with the system: how it starts threads,
// how it pauses, how long it waits for a cancelled dialog, how long one connection attempt may take
// and where its id counters begin. Production code never calls the setters. The printer client uses
// the same pauses, connection bound and thread starter (its completion threads).
namespace qorgui::seams {

// Starts body(arg) on a new thread, joinable or detached; 0, or the error number of the failure.
using ThreadStarter = int (*)(pthread_t* thread, void* (*body)(void*), void* arg, bool detached);

// Makes `starter` start every thread of the service from now on (null: the system's threads);
// returns the starter used before.
ThreadStarter setThreadStarter(ThreadStarter starter);

// Starts a thread of the service through the current starter.
int startThread(pthread_t* thread, void* (*body)(void*), void* arg, bool detached);

// Pauses the calling thread for ms milliseconds (the 5 s pause after a not-found message, the 1 s
// pause between connection attempts).
using SleepFunction = void (*)(int ms);
// Makes `sleep` do every pause from now on (null: the system's sleep); returns the one used before.
SleepFunction setSleep(SleepFunction sleep);
// Pauses through the current sleep function.
void sleepMs(int ms);

// How long a cancel waits for the display to end its dialog (10000 ms at start); returns the
// bound used before.
int setCancelWaitMs(int ms);
int cancelWaitMs();

// How long one TCP connection attempt may take (5000 ms at start); returns the bound used before.
int setConnectTimeoutMs(int ms);
int connectTimeoutMs();

// Every seam above back to the system's: its threads, its sleep, the bounds it starts with.
void restoreDefaults();

// The transaction id the next created transaction gets (a negative value counts as 0).
void setNextTransactionId(int32_t next);

// Takes every transaction off the process-wide list; whoever holds one keeps it. With the id
// counter set back, a case starts as a process does.
void forgetTransactions();

// Drops every display's published properties: the next use builds them anew from the directories
// and gui.ini, as the first use of a process does.
void forgetProperties();

} // namespace qorgui::seams
