#pragma once

namespace qorgui {

// LeakSanitizer suppressions for the lifetime caches of the X11, Xft, fontconfig and FLTK
// libraries (display connection, font and colour tables), which are never freed by design.
// A program run under the sanitizer that opens the display returns them from its
// __lsan_default_suppressions.
const char* toolkit_leak_suppressions();

} // namespace qorgui
