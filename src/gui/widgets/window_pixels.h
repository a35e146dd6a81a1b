#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

class Fl_Window;

namespace qorgui {

// A window's pixels as the screen shows them, opaque RGBA rows top to bottom; an empty grid when
// they cannot be read. The window must be shown and lie wholly on the screen (the X server
// refuses to read beyond it). Toolkit thread only.
qorhtml::matrix<qorhtml::RGBA> read_window_pixels(Fl_Window& window);

} // namespace qorgui
