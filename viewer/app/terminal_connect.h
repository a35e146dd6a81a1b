#pragma once

#include <optional>
#include <string>

namespace qoripc {
class JSObject;
}

class Fl_Widget;

namespace panelscope {

struct Viewer;

// The connect button and the terminal-address dialog: while connected, dialogs shown locally go to
// the terminal at that address too.

// Flips the connection: connected, it disconnects; else it asks for the address and connects.
void connect_button_cb(Fl_Widget* widget, void* data);

// The modal address dialog (viewer.address_dialog while it is open), preset with `address`; true
// with the entered address when the user connects (Enter or the Connect button), false when
// cancelled or closed. Its callbacks get the dialog's answer record as their user data.
bool ask_terminal_address(Viewer& viewer, std::string& address);
void terminal_cancel_cb(Fl_Widget* widget, void* data);
void terminal_input_cb(Fl_Widget* widget, void* data);
void terminal_connect_cb(Fl_Widget* widget, void* data);

// Connects to the terminal at `address`: remembers it in the settings and sends the region layout;
// when the layout cannot be sent the connection is dropped with the alert "Failed to connect to
// %s", else every region with a dialog is shown on the terminal.
void connect_to_terminal(Viewer& viewer, const std::string& address);
// Drops the connection (the red cross).
void disconnect_from_terminal(Viewer& viewer);

// After a synchronous call to the terminal: -13 (no answer within the bound) drops the connection
// as a link that ended would (the red cross).
void drop_silent_terminal(Viewer& viewer, int result);

// Sends the region layout to the terminal: the request's result, -14 when it cannot be sent.
int send_terminal_layout(const Viewer& viewer);
// Sends the region layout to the connected terminal; when it cannot be sent (-14) or gets no answer
// in time (-13) the connection is dropped (the red cross) with the alert "Failed to connect to %s".
// False when dropped.
bool send_layout_or_drop(Viewer& viewer);

// Installs the viewer's transport to the terminal with the region side of its replies, and bounds
// the synchronous calls to 10 s. The transport's receive thread only posts each reply to the main
// thread, where the two functions below look the region up and handle the reply.
void install_terminal_transport(Viewer& viewer);
// The id of the first region whose last mirrored dialog went out with that message id, unless that
// record's id is -1 or its local dialog has no input. A region holding no message id (nothing sent,
// or its next dialog waits to go out) matches no id at all.
std::optional<int> find_terminal_region(const Viewer& viewer, int message_id);
// The terminal's reply for the region with that id, handled as every result is (handle_result:
// recorded unless -304, the next dialog, or the dialog shown on the terminal again).
void terminal_result_cb(Viewer& viewer, int region_id, const qoripc::JSObject& reply);

} // namespace panelscope
