#pragma once

#include <cstdint>
#include <string>

namespace qoripc {

class JSObject;

// The notification server's TCP port; NOTIFY_SERVER names its host ("127.0.0.1"
// when unset), optionally as "host:port".
constexpr unsigned short kNotifyPort = 5899;
// Longest time a connection attempt to the server may take, in milliseconds.
constexpr int kNotifyConnectMs = 2000;

// Receives a notification, a unicast that the server could not deliver, or (short
// form) what an observer sees of a notification.
using NotifyCallback = void (*)(void* user, const std::string& from, const std::string& to,
                                const std::string& notification, const JSObject& parameter, int flags);
using NotifyObserverCallback = void (*)(void* user, const std::string& from, const std::string& to,
                                        const std::string& notification, int flags);

// Sends a notification through the server; an empty from takes the default sender name.
// 0 handed to the server, -1 not sent, -2 no sender name.
int ipcNotify(const std::string& to, const std::string& notification, const JSObject& parameter, int flags,
              const std::string& from);
// Makes sure the connection exists: connects within kNotifyConnectMs, registers and
// starts the receiver when it does not.
bool notifyConnect();
// True while a connection to the server exists.
bool notifyConnected();
// Sends one JSON text; status is empty on success, else "NO IPC", "EOF" or "ERROR".
bool notifySend(const std::string& text, std::string& status);
// Handles one message text from the server as the receiver thread does.
void notifyDispatch(const std::string& text);
// Sends one "register" message.
bool notifySendRegister(const std::string& to, const std::string& notification, int priority);

// Calls callback for the notification addressed to the receiver name `to`; the highest
// priority wins where one registration is chosen. A null callback unregisters (deprecated).
bool ipcRegisterNotificationCB(const std::string& to, const std::string& notification,
                               NotifyCallback callback, void* user, int32_t priority = 0);
// Removes the registrations of that name, notification, callback and user; returns after
// their running callbacks have returned. True when one was removed.
bool ipcUnregisterNotificationCB(const std::string& to, const std::string& notification,
                                 NotifyCallback callback, void* user);
// Observes every notification the server reports. A null callback unregisters (deprecated).
bool ipcRegisterObserver(NotifyObserverCallback callback, void* user);
bool ipcUnregisterObserver(NotifyObserverCallback callback, void* user);
// Hears of unicasts from this process that could not be delivered. A null callback
// unregisters (deprecated).
bool ipcRegisterUnicastError(NotifyCallback callback, void* user);
bool ipcUnregisterUnicastError(NotifyCallback callback, void* user);
// The sender name used when a send names none; empty for none.
void ipcSetNotifySender(const std::string& name);

} // namespace qoripc
