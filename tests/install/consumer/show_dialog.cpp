// show_dialog: shows one dialog through the GUI service of an installed qor tree, on the display
// server that GUI_DISPLAY names, and prints the dialog's result; exit 0 when it is 0.
#include "service/dialog_entry_points.h"
#include "service/ui_remote.h"

#include <cstdio>

int main()
{
    qorgui::useRemoteTransport();
    const int result = qorgui::uiDisplay(0, 0, "<p>Shown by a program built against the installed tree</p>");
    std::printf("uiDisplay: %d\n", result);
    return result == 0 ? 0 : 1;
}
