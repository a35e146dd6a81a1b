#pragma once

#include <string>

namespace qoripc {
class JSObject;
}

namespace qorgui {

// The "www" tree below the working directory, one level deeper for the application named by
// RUZERU_APPNAME when that is set and not empty.
std::string resourceBase();

// A display's resource directory below base: base joined with the terminal's model name when that
// directory exists, else with the display's geometry name ("240x320C15T"), existing or not. A model
// names a directory only as one path component of letters, digits, ".", "_" and "-" other than "."
// and "..". "" for a display out of range, without asking the terminal.
std::string resourceSubdir(int display, const std::string& base);

// The geometry name of an "info" reply: "%dx%d%c%d%c" of width, height, 'M' for depth 1 else 'C',
// the number of keys, and 'T' with a touch panel else 'N'. Missing members count 0.
std::string geometryName(const qoripc::JSObject& info);

// Whether a terminal's model text may name a directory.
bool isModelDirectoryName(const std::string& model);

// Whether the file system knows the path (of any kind), and whether it is a directory.
bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);

} // namespace qorgui
