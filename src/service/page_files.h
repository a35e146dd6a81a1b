#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace qorgui {

class UIProperties;

// One entry of a menu inserted into a template.
struct UIMenuEntry {
    std::string text;
    int value = 0;
    int options = 0; // bit 0: the entry is left out
};

// Reads a whole file in binary mode into out (emptied first); false when it cannot be opened.
bool readFile(const std::string& name, std::string& out);

// Reads a page (a path, or a "file://" URL in any case) and splits it into head and body content;
// a body element's attributes wrap the body in a div carrying them, and a page without a body
// element is all body. 0; -6 for a null or empty name; -17 when the file cannot be read (logged).
int readHtmlFile(const char* name, std::string& head, std::string& body);
int readHtmlFile(const std::string& name, std::string& head, std::string& body);

// Splits a page text as readHtmlFile does.
void splitPage(const std::string& text, std::string& head, std::string& body);

// Replaces every "<?insert text?>" by insertText and every "<?insert menu?>" by one option line per
// entry shown, the one whose value is `selected` marked selected; other names insert nothing.
// Inserted text is never scanned again, and an instruction without "?>" stays. Always true.
bool expandInserts(std::string& page, const std::string& insertText, const UIMenuEntry* menu, int count,
                   int selected);

// The two paths a page or template name is looked for at: the file prefix and the name joined to
// the resource directory, then to the default directory (an absolute name stays as it is).
std::pair<std::string, std::string> candidatePaths(const UIProperties& properties, const std::string& name);

// Reads a page by name from its first candidate path, else from its second, with readHtmlFile:
// 0 with the path read, or the last read's code (-6, -17) after the line "URL not found: %s;%s".
int readPage(const UIProperties& properties, const std::string& name, std::string& head, std::string& body,
             std::string& path);

// The message shown when a page or template is in neither directory: "<prefix><name> not found",
// with " in <resource directory>" unless the prefix is absolute; the names HTML-escaped.
std::string notFoundMessage(const UIProperties& properties, const std::string& name);

// Whether the restricted directory, when one is set, permits a path: the path begins with it.
bool permittedPath(const UIProperties& properties, const std::string& path);

// A page turned into its final HTML without showing it: read (an absolute URL as it is, else
// from the resource, then the default directory), its head dropped, its body run through the
// script processor into html. 0; -16 when the processor stopped (the thread's script error text
// then ends with the exit text); -6 or -17 from readHtmlFile.
int uiURL2HTML(int display, const std::map<std::string, std::string>& values, const std::string& url,
               std::string& html);

// Replaces a leading oldPrefix (exact bytes) by newPrefix; false, path unchanged, without it.
bool replacePrefix(std::string& path, const std::string& oldPrefix, const std::string& newPrefix);

// Whether path, normalised, lies in directory root (whole components) or is root itself.
bool isWithinDirectory(const std::string& path, const std::string& root);

} // namespace qorgui
