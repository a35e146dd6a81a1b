#include "ipc/json.h"
#include "ipc/notify.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::atomic<long> calls{0};

void onFull(void*, const std::string& from, const std::string& to, const std::string& notification,
            const qoripc::JSObject& parameter, int flags)
{
    calls +=
        static_cast<long>(from.size() + to.size() + notification.size()) + parameter.getKind() + (flags & 1);
}

void onBrief(void*, const std::string& from, const std::string&, const std::string&, int)
{
    calls += static_cast<long>(from.size());
}

// Receivers of several names and priorities, an observer and a unicast-error callback.
bool registerAll()
{
    ::setenv("NOTIFY_SERVER", "127.0.0.1:1", 1); // never reached: sends back fail quietly
    static int user;
    const char* names[] = {"a", "b", "*", "1"};
    for (int i = 0; i < 4; ++i) {
        qoripc::ipcRegisterNotificationCB(names[i], "n", onFull, &user, i - 1);
        qoripc::ipcRegisterNotificationCB(names[i], "m", onFull, &user, 1 - i);
    }
    qoripc::ipcRegisterObserver(onBrief, &user);
    qoripc::ipcRegisterUnicastError(onFull, &user);
    return true;
}

} // namespace

// Any text from the server is dispatched without a crash, and without holding up the receiver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = registerAll();
    (void)ready;
    qoripc::notifyDispatch(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
