#pragma once

#include <string>

class Fl_Widget;
class Fl_Window;

// The connect button and the terminal-address dialog: while connected, dialogs shown locally go to
// the terminal at that address too.

// Flips the connection: connected, it disconnects; else it asks for the address and connects.
void connect_button_cb(Fl_Widget* widget, void* data);

// The modal address dialog, preset with `address`; true with the entered address when the user
// connects (Enter or the Connect button), false when cancelled or closed.
bool ask_terminal_address(std::string& address);
void terminal_cancel_cb(Fl_Widget* widget, void* data);
void terminal_input_cb(Fl_Widget* widget, void* data);
void terminal_connect_cb(Fl_Widget* widget, void* data);
// The address dialog while it is open, else null.
Fl_Window* open_terminal_address_dialog();

// Connects to the terminal at `address`: remembers it in the settings and sends the region layout;
// when the layout cannot be sent the connection is dropped with the alert "Failed to connect to
// %s", else every region with a dialog is shown on the terminal.
void connect_to_terminal(const std::string& address);
// Drops the connection (the red cross).
void disconnect_from_terminal();

// Sends the region layout to the terminal: the request's result, -14 when it cannot be sent.
int send_terminal_layout();
