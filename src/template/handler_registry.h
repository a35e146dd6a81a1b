#pragma once

#include "ipc/rwlock.h"
#include "template/script_handler.h"

#include <functional>
#include <map>
#include <string>

namespace qorhtml {

// The process-wide handler map, searched by byte comparison without copying the name.
using HandlerMap = std::map<std::string, ScriptHandlerEntry, std::less<>>;

// Holds the registry shared for its lifetime, with the built-ins registered. Holds nest within a
// thread (a handler may substitute again); a registration waits until every hold has ended.
class SharedRegistryHold {
public:
    SharedRegistryHold();
    ~SharedRegistryHold();
    SharedRegistryHold(const SharedRegistryHold&) = delete;
    SharedRegistryHold& operator=(const SharedRegistryHold&) = delete;

    // The map, unchanging while the hold lasts.
    const HandlerMap& handlers() const;

private:
    qoripc::RWLock::Guard guard_;
};

// Error line of a substitution that would outgrow its size limit.
extern const char kSubstitutionSizeError[];

// Error line of a substitution whose keywords would read more than its work limit.
extern const char kSubstitutionWorkError[];

// Charges bytes of values read by a built-in keyword to the substitution running on this thread;
// false once its work limit is spent.
bool chargeSubstitutionWork(size_t bytes);

// Adds the built-in keywords to the map (it is held exclusively).
void addBuiltinKeywords(HandlerMap& handlers);

} // namespace qorhtml
