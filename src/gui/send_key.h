#pragma once

class Fl_Widget;

namespace qorgui {

// A synthetic key press, as the dialog's "sendkey" commands make it: terminal key code `code` goes
// to `target` (null: the widget holding the keyboard focus) as a key-down offered up the parent
// chain, then a key-up the same way (or a shortcut when nobody took the key-down), then a key-up to
// the nearest dialog widget so that it runs its key-up checks. key_injection_active is set and the
// toolkit's key event state is put back afterwards. Nothing happens without a target, when it or a
// parent is hidden, or while another synthetic key is being delivered. Delivery stops as soon as a
// handler deletes the target or its dialog.
void send_key(int code, Fl_Widget* target);

} // namespace qorgui
