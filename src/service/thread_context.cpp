/*
 * Gives each thread its own record, so using it there needs no lock.
 */
#include "service/thread_context.h"

#include <memory>

namespace qorgui {

ThreadContext* threadContext()
{
    thread_local std::unique_ptr<ThreadContext> context;
    if (!context)
        context = std::make_unique<ThreadContext>();
    return context.get();
}

} // namespace qorgui
