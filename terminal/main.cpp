// addrshow: shows the unit's IP addresses on display 0 through the display server named by
// GUI_DISPLAY, logging into the terminal's log library. No command-line arguments are read.
#include "prt/client/terminal_print_hooks.h"
#include "service/ui_remote.h"
#include "terminal/address_screen.h"
#include "terminal/log_binding.h"

int main()
{
    // before anything logs: the binding takes effect only ahead of the first log call
    qorterminal::installLogBinding();
    qorgui::useRemoteTransport();
    qorprt::installTerminalPrintHooks();
    return qorterminal::runAddressScreen();
}
