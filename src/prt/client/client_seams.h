#pragma once

// Points where tests replace what the printer client does with the system: its pauses between
// connection attempts, the bound of one connection attempt and how it starts the completion thread
// of an asynchronous job. Production code never calls the setters.
namespace qorprt::seams {

// Pauses the calling thread for ms milliseconds.
using SleepFunction = void (*)(int ms);
// Makes `sleep` do every pause of the client from now on (null: the system's sleep); returns the
// function used before.
SleepFunction setSleep(SleepFunction sleep);
// Pauses through the current sleep function.
void sleepMs(int ms);

// Makes every TCP connection attempt wait at most ms milliseconds; returns the bound used before
// (5000 at start).
int setConnectTimeoutMs(int ms);
int connectTimeoutMs();

// Starts body(arg) on a new detached thread; 0, or the error number of the failure.
using ThreadStarter = int (*)(void* (*body)(void*), void* arg);
// Makes `starter` start the client's threads from now on (null: the system's threads); returns the
// starter used before.
ThreadStarter setThreadStarter(ThreadStarter starter);
// Starts a detached thread through the current starter.
int startDetachedThread(void* (*body)(void*), void* arg);

} // namespace qorprt::seams
