#pragma once

#include <string>

namespace qorhtml {

// Reads a whole file into `content` as base64 text and returns its image media
// type sniffed from the first bytes ("image/png", ...); "" when the file cannot be
// read or has no known type (the content is then not to be used).
std::string fileToDataURL(std::string& content, const std::string& path);

// Replaces each `url(...)` reference that directly follows a ":" in CSS text by a
// data URL of the file, joined to `baseDir`; unreadable files are left as written.
void inlineURLs(std::string& css, const std::string& baseDir);

// Reads a CSS file into `out` with its references inlined relative to the file's
// own directory; `out` stays empty when the file cannot be read.
void readFileInlined(std::string& out, const std::string& path);

// Rebuilds HTML from its tokens with `img` sources and `style` attributes inlined;
// "$APPDIR/" at the start of a source stands for `appDir`. Comments are dropped.
void inlineHtmlResources(std::string& html, const std::string& baseDir, const std::string& appDir);

// A receipt as one self-contained page: "<html>\n<head>\n<style>\n" + the style sheet at cssPath
// read by readFileInlined (empty when it cannot be read) + "\n</style>\n</head>\n<body>\n" +
// `body` after inlineHtmlResources against baseDir and appDir + "\n</body>\n</html>\n".
std::string inlinedHtmlPage(std::string body, const std::string& baseDir, const std::string& appDir,
                            const std::string& cssPath);

} // namespace qorhtml
