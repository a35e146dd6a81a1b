#include "viewer/app/panelscope.h"
#include "viewer/tools/pin_pad_window.h"

int main(int argc, char** argv)
{
    // the desktop PIN pad opens centred over the viewer's window
    return panelscope::panelscope_main(argc, argv, panelscope::pin_pad_set_owner);
}
