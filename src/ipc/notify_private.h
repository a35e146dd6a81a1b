#pragma once

#include <cstddef>

namespace qoripc {

// Callback threads of the notification client running at once; further jobs wait in a queue.
constexpr int kMaxCallbackThreads = 32;
// Jobs waiting for a thread before the receiver stops reading from the server.
constexpr size_t kMaxPendingJobs = 1024;

// For tests: makes every callback thread fail to start, as when the system has none left.
void notifyFailThreadStarts(bool fail);
// For tests: the callback threads there are now (a thread that found the queue empty has left).
int notifyCallbackThreads();

} // namespace qoripc
