#pragma once

namespace qorterminal {

// The log library of the terminal's system image, fixed when the program is built.
extern const char* const kLogLibraryPath;

// Routes the log front end to the terminal's log library at `path` (an absolute path), loaded at
// the first log call when neither GUI_LOGMASK nor PRT_LOGMASK is set; the text lines on standard
// error remain the fallback. Call before the first log call: false once start-up has run.
bool installLogBinding(const char* path = kLogLibraryPath);

} // namespace qorterminal
