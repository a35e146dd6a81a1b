/*
 * Builds the parameter objects of the PIN notifications and sends them through one publish() step,
 * which prefers an installed sink over the IPC client. The sink is process-wide state shared by
 * both kinds of notification.
 */
#include "gui/pin/pin_notify.h"

#include "common/base/encoding.h"
#include "ipc/json.h"
#include "ipc/notify.h"

#include <utility>

namespace qorgui {

namespace {

PinNotifier& installedNotifier()
{
    static PinNotifier notifier;
    return notifier;
}

void publish(const char* notification, const qoripc::JSObject& parameter)
{
    // An empty std::function tests false, which is how installing an empty notifier brings the IPC
    // client back.
    const PinNotifier& notifier = installedNotifier();
    if (notifier) {
        notifier(notification, parameter);
        return;
    }
    // a listener that is not there must not hold up the entry: the result is not looked at
    qoripc::ipcNotify("*", notification, parameter, 0, kPinNotifySender);
}

} // namespace

void set_pin_notifier(PinNotifier notifier)
{
    installedNotifier() = std::move(notifier);
}

qoripc::JSObject pin_state_parameter(const std::string& state, const std::string& key, int digitcnt)
{
    qoripc::JSObject parameter;
    parameter("state") = state;
    if (!key.empty())
        parameter("key") = key;
    // Only -1 means "no count"; a count of 0 is sent.
    if (digitcnt != -1)
        parameter("digitcnt") = digitcnt;
    return parameter;
}

std::string pin_training_key_name(int key)
{
    switch (key) {
    case 13:
        return "enter";
    case 27:
        return "cancel";
    case 8:
        return "clear";
    default:
        break;
    }
    // Higher bits are dropped first: 0x131 becomes 0x31, the name "1".
    const unsigned byte = static_cast<unsigned>(key) & 0xFFu;
    std::string name;
    // a lone byte above 0x7F would make the notification's JSON text invalid UTF-8
    if (byte != 0)
        qorhtml::appendUtf8(name, byte);
    return name;
}

void notify_pin_state(const std::string& state, const std::string& key, int digitcnt)
{
    publish(kPinStateNotification, pin_state_parameter(state, key, digitcnt));
}

void notify_pin_training(const std::string& state, int key)
{
    qoripc::JSObject parameter;
    parameter("state") = state;
    // The key member is set even when its name is empty, unlike in pin_state_parameter().
    parameter("key") = pin_training_key_name(key);
    publish(kPinTrainingNotification, parameter);
}

} // namespace qorgui
