/*
 * Returns one static string, a suppression per line, each matching a library name.
 */
#include "gui/widgets/toolkit_leaks.h"

namespace qorgui {

const char* toolkit_leak_suppressions()
{
    return "leak:libX11.so\n"
           "leak:libXft.so\n"
           "leak:libfontconfig.so\n"
           "leak:libfltk.so\n";
}

} // namespace qorgui
