#pragma once

class Fl_Input;
class Fl_Widget;
class Fl_Window;

namespace panelscope {

// The desktop PIN pad: the viewer's definition of the pad functions of gui/pin/pin_pad.h. The
// first poll of an entry opens a small window (a masked field labelled "PIN" and "Cancel") where
// the user types the PIN; polls report only how many characters it holds, and Enter or Cancel ends
// the entry. The PIN never leaves the window. Main thread only.

// The window the pad opens centred over (the viewer's main window); null, or once that window is
// deleted: centred on the screen.
void pin_pad_set_owner(Fl_Window* main_window);

// The open pad window and its field; null while no entry has a window.
Fl_Window* pin_pad_window();
Fl_Input* pin_pad_input();

// Enter in the field: the entry is confirmed with the field's length.
void pin_input_cb(Fl_Widget* input, void* data);
// "Cancel": the entry is cancelled.
void pin_cancel_cb(Fl_Widget* button, void* data);

} // namespace panelscope
