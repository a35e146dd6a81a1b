/*
 * Waits for the service's task queue by posting a job that opens a gate, and resets the service's
 * process-wide state between tests.
 */
#include "service/service_test_support.h"

#include "service/hooks.h"
#include "service/task_queue.h"
#include "service/test_seams.h"

#include <memory>

namespace qortest {

bool drainTaskQueue()
{
    auto gate = std::make_shared<Gate>();
    // The job gets its own reference to the gate, since the wait may time out before the job runs.
    auto* held = new std::shared_ptr<Gate>(gate);
    const bool posted = qorgui::TaskQueue::instance().post(
        [](void* argument) {
            std::unique_ptr<std::shared_ptr<Gate>> g(static_cast<std::shared_ptr<Gate>*>(argument));
            (*g)->open();
        },
        held);
    if (!posted) {
        delete held;
        return false;
    }
    return gate->wait();
}

void freshService()
{
    qorgui::seams::restoreDefaults();
    qorgui::seams::forgetTransactions();
    qorgui::seams::forgetProperties();
    qorgui::setPrintHooks(qorgui::PrintHooks());
}

} // namespace qortest
