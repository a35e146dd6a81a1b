#pragma once

#include "service/callback_data.h"

#include <string>
#include <vector>

namespace qorgui {

// A thread's record of its last wait: the dialog's error list, script error text and statistics.
// The calls that start dialogs also collect their template errors in script_error.
struct ThreadContext {
    std::vector<UIErrorEntry> errors;
    std::string script_error;
    UIStatistics statistics;
};

// The calling thread's context, made empty on first use and freed when the thread ends.
ThreadContext* threadContext();

} // namespace qorgui
