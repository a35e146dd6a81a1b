#pragma once

#include <string>

namespace qorhtml {

// Both "/" and "\" separate path parts; "/" is the separator written.

// True for "/x", for a name whose first part ends with ":" ("C:", "C:/x", "file://x").
bool isAbsolutePath(const std::string& path);

// True when any part of the path is "..": such a path may climb out of the directory it is joined to.
bool hasParentPart(const std::string& path);

// The directory part of a path: "." when it has none, the root separator for "/file".
std::string dirName(const std::string& path);

// Removes empty and "." parts and resolves ".." against the part before it; "." when nothing is left.
std::string normalizePath(const std::string& path);

// `file` unchanged when absolute, else the normalised `directory` + "/" + `file`.
std::string joinPath(const std::string& directory, const std::string& file);

// isWithin after normalizePath of both: whether `path` names `directory` itself or something
// inside it, compared lexically by whole parts ("/apps/a/x" is inside "/apps/a", "/apps/a-other" is not, a
// ".." that climbs out stays outside); for "." every relative path that does not begin with "..".
bool isWithinDirectory(const std::string& path, const std::string& directory);

// The process's current directory (any length); "" when it cannot be read.
std::string currentDir();

// The absolute path with every symbolic link, "." and ".." resolved (realpath); "" when it fails,
// for instance for a missing file, a dangling link or a link loop.
std::string realPath(const std::string& path);

// True when `path` is `root` or lies below it, compared by whole path parts ("/ab" is not below
// "/a"); both are taken as written, so callers resolve them first.
bool isWithin(const std::string& path, const std::string& root);

} // namespace qorhtml
