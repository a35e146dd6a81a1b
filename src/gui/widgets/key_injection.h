#pragma once

namespace qorgui {

// True while the dialog delivers a key that its "sendkey" command made up: text fields then insert
// the key's own character instead of looking it up in their key map, and their multi-tap mode key
// does nothing. One flag for the process, toolkit thread only.
extern bool key_injection_active;

} // namespace qorgui
