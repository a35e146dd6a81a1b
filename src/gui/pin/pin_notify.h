#pragma once

#include <functional>
#include <string>

namespace qoripc {
class JSObject;
}

namespace qorgui {

// The notifications of the PIN widgets, sent to every listener ("*") with flags 0 on behalf of
// kPinNotifySender.
constexpr char kPinStateNotification[] = "EXT_SYS_PINSTATE_NTF";
constexpr char kPinTrainingNotification[] = "EXT_SYS_PINTRAINING_NTF";
constexpr char kPinNotifySender[] = "duzivuzov";

// Where the PIN widgets' notifications go: the notification name and its parameter object.
using PinNotifier = std::function<void(const std::string& notification, const qoripc::JSObject& parameter)>;
// Installs a sink for both notifications (a test's recorder); an empty one restores the
// notification client. Toolkit thread only, like the widgets that notify.
void set_pin_notifier(PinNotifier notifier);

// {"digitcnt": digitcnt, "key": key, "state": state}: the key only when not empty, the count only
// when not -1. Members dump in key order.
qoripc::JSObject pin_state_parameter(const std::string& state, const std::string& key, int digitcnt);
// The name of a training key: "enter" 13, "cancel" 27, "clear" 8, "" for 0, otherwise the character
// of the code's low 8 bits (above 0x7F as that Latin-1 character in UTF-8).
std::string pin_training_key_name(int key);

// Publishes the progress of a PIN entry as EXT_SYS_PINSTATE_NTF; the result of the send is ignored.
void notify_pin_state(const std::string& state, const std::string& key = std::string(), int digitcnt = -1);
// Publishes {"key": name, "state": state} of a training key as EXT_SYS_PINTRAINING_NTF.
void notify_pin_training(const std::string& state, int key);

} // namespace qorgui
