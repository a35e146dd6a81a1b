#pragma once

#include <map>
#include <optional>
#include <string>

// The printing slots of the GUI library's hook table in the terminal build: a dialog's script
// prints a receipt, asks the printer's width or gets a receipt's HTML through the printer client.
// The user pointer is the page's qorgui::HookContext; each printing or rendering call runs with a
// printer context private to the call, whose resource directory and style sheet are the display's
// print directory and print style sheet, and leaves the thread's printer settings as they were.
namespace qorgui {

// Prints an HTML text (its body expanded with the values); the printer's result, -21 without a
// context.
int printHTMLHook(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                  bool landscape);
// Prints the file `url` of the print directory; -23 for a URL that leaves it (see checkPrintURL).
int printURLHook(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                 bool landscape);
// "PIXEL_WIDTH" asks the printer for its width; any other name gives -21 and asks nothing.
int getPrinterPropertyHook(void* user, const char* name, int* value);
// The whole page the printer server renders for an HTML text.
int getHTMLHook(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                std::string& out);
// The whole page the printer server renders for the file `url` of the print directory.
int getHTMLURLHook(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                   std::string& out);

} // namespace qorgui

namespace qorprt {

// Puts the hooks above into the GUI library's hook table (printHTML and printURL are offered only
// to displays with a print directory).
void installTerminalPrintHooks();

// A print URL as the hooks accept it: backslashes read as slashes, and no way out of the print
// directory (empty, absolute, with a drive or scheme other than one leading "file://", or with a
// ".." part: nullopt). The URL to hand the printer client, relative to the print directory.
std::optional<std::string> checkPrintURL(const std::string& url);

} // namespace qorprt
