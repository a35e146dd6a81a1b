#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qorgui {

class UIProperties;

// A page file rendered to a PNG of width x height by the display server of display 0: the PNG's
// bytes in out. 0; -6 for a size below 1 or an empty URL (nothing read or sent); -6 or -17 when the
// page is in neither directory; the codes of html2png.
int uiURL2PNGData(std::vector<unsigned char>& out, int width, int height,
                  const std::map<std::string, std::string>& values, const std::string& url);

// A page's head and body run through the script processor and rendered by display 0 ("html2png"),
// waited for without a time limit. 0 with the PNG's bytes in out; -10 for a reply without an image;
// -16 for a script error or an exit text of no known kind; N for a "return N" exit (nothing sent); a
// "load URL" exit renders that page (relative to basedir) instead, at most 10 pages deep (-16
// beyond); -14 and the codes of the wait.
int html2png(const std::shared_ptr<UIProperties>& properties, const std::string& basedir,
             std::vector<unsigned char>& out, int width, int height,
             const std::map<std::string, std::string>& values, const std::string& head,
             const std::string& body);

} // namespace qorgui
