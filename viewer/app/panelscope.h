#pragma once

class Fl_Window;

namespace panelscope {

// The program panelscope: scans the command line, hands it to a running instance when there is
// one, else becomes the instance: the main window, the command port, the reload timer and the
// toolkit's event loop. Returns the process exit code. `window_built` (when given) is called with
// the main window before it is shown: the program binds what only it links, such as the PIN pad.
int panelscope_main(int argc, char** argv, void (*window_built)(Fl_Window*) = nullptr);

} // namespace panelscope
