#include "template/handler_registry.h"

namespace qorhtml {

const char kSubstitutionSizeError[] = "Script processing exceeded maximum text size";
const char kSubstitutionWorkError[] = "Script processing exceeded maximum work";

namespace {

struct Registry {
    qoripc::RWLock lock;
    HandlerMap handlers;
};

// Created once and never destroyed: substitutions may still run on other threads at exit.
Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

// Shared holds of the calling thread: a registration from inside a handler would wait for them forever.
thread_local int sharedHolds = 0;

// Runs with the lock held exclusively.
void fillBuiltinsIfEmpty(HandlerMap& handlers)
{
    if (handlers.empty())
        addBuiltinKeywords(handlers);
}

} // namespace

SharedRegistryHold::SharedRegistryHold() : guard_(registry().lock)
{
    Registry& r = registry();
    for (;;) {
        guard_.lock(0);
        // A hold of this thread already running keeps the map filled: no writer gets in meanwhile.
        if (sharedHolds > 0 || !r.handlers.empty())
            break;
        // The built-ins are filled under an exclusive hold taken on its own, never by upgrading the
        // shared one: two upgrading readers would wait for each other. A registration may empty the
        // map again before the shared hold is back: then look once more.
        guard_.unlock();
        qoripc::RWLock::Guard exclusive(r.lock);
        exclusive.lock(1);
        fillBuiltinsIfEmpty(r.handlers);
    }
    ++sharedHolds;
}

SharedRegistryHold::~SharedRegistryHold()
{
    --sharedHolds;
}

const HandlerMap& SharedRegistryHold::handlers() const
{
    return registry().handlers;
}

void register_script_handler(const char* name, ScriptHandler handler, void* data)
{
    if (!name || !*name || sharedHolds > 0)
        return;
    Registry& r = registry();
    qoripc::RWLock::Guard exclusive(r.lock);
    exclusive.lock(1);
    fillBuiltinsIfEmpty(r.handlers);
    if (!handler) {
        auto it = r.handlers.find(name);
        if (it != r.handlers.end())
            r.handlers.erase(it);
        return;
    }
    ScriptHandlerEntry& entry = r.handlers[name]; // a new entry does not use the caller's data
    entry.handler = handler;
    entry.data = data;
}

void register_builtin_handlers()
{
    if (sharedHolds > 0)
        return; // a substitution of this thread runs: the map is not empty
    Registry& r = registry();
    qoripc::RWLock::Guard exclusive(r.lock);
    exclusive.lock(1);
    fillBuiltinsIfEmpty(r.handlers);
}

} // namespace qorhtml
