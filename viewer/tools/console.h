#pragma once

#include "viewer/results/console_text.h"

#include <FL/Fl_Text_Buffer.H>

class Fl_Double_Window;
class Fl_Text_Display;
class Fl_Widget;

namespace panelscope {

// The JavaScript console: what scripts log and send and the errors of template passes, with long
// lines broken after 254 characters. Built once by Tools/JavaScript console and kept; Close hides
// it, and text still arrives while it is hidden.
class Console {
public:
    // Builds the buffer, the window and its widgets (not shown).
    Console();
    // Deletes the window (the program keeps its console to the end).
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void show();
    // Appends `text` (not null) at the end of the buffer with its long lines broken; no line break
    // is added and the display does not scroll.
    void append(const char* text);

    // "Clear" empties the text, "Close" hides the window; both find the console through the user
    // data of the button's window.
    static void clear_cb(Fl_Widget* button, void* data);
    static void close_cb(Fl_Widget* button, void* data);

    Fl_Text_Buffer buffer{0, 1024};
    Fl_Double_Window* window = nullptr;
    Fl_Text_Display* display = nullptr;

private:
    ConsoleText lines_; // the line breaking (counts the characters of the last line)
};

// The process's console, null until Tools/JavaScript console made it.
Console* console();
// Tools/JavaScript console: makes the console on the first call, then shows it.
Console& open_console();
// The sinks' way in: appends `text` to the console when one exists (dropped otherwise), under the
// toolkit's lock, so that script threads may call it too.
void console_append(const char* text);

} // namespace panelscope
