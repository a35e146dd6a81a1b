#pragma once

// The program panelscope: scans the command line, hands it to a running instance when there is
// one, else becomes the instance: the main window, the command port, the reload timer and the
// toolkit's event loop. Returns the process exit code.
int panelscope_main(int argc, char** argv);
