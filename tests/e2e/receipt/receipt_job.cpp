// receipt_job: a program of the terminal build that prints a receipt of its working directory's
// print tree (www/print) on the printer server named by LPD, as a terminal application does:
//   receipt_job url RECEIPT [NAME=VALUE...]  prints RECEIPT with prtPrintURL and the values
//   receipt_job page FILE                    shows the dialog FILE on display 0 of GUI_DISPLAY with
//                                            www/print as the display's print directory; its
//                                            script prints through the print hooks
// It writes "result N" (the print's or the dialog's result) and ends with 0 when N is 0, else 1;
// 2 for usage.
#include "common/fs/path.h"
#include "prt/client/prt.h"
#include "prt/client/terminal_print_hooks.h"
#include "script/jsproc.h"
#include "service/dialog_entry_points.h"
#include "service/display_properties.h"
#include "service/property_ids.h"
#include "service/ui_remote.h"
#include "template/script_handler.h"
#include "terminal/log_binding.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: receipt_job url RECEIPT [NAME=VALUE...] | receipt_job page FILE\n");
    return 2;
}

// NAME=VALUE words as template values; nothing when one lacks its equals sign.
std::optional<qorprt::PrintValues> readValues(int argc, char** argv)
{
    qorprt::PrintValues values;
    for (int i = 0; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (!equals)
            return std::nullopt;
        values[std::string(argv[i], static_cast<size_t>(equals - argv[i]))] = equals + 1;
    }
    return values;
}

// Shows the page on display 0 with the terminal's transport and print hooks; its result.
int showDialog(const std::string& page)
{
    qorhtml::register_script_handler("js", js::processScript, nullptr);
    qorgui::useRemoteTransport();
    qorprt::installTerminalPrintHooks();
    const std::string printDir = qorhtml::joinPath(qorhtml::currentDir(), "www/print");
    if (const int set = qorgui::uiSetPropertyString(0, qorgui::UI_PROP_PRINT_DIR, printDir); set != 0)
        return set;
    return qorgui::uiDisplay(0, 0, page);
}

} // namespace

int main(int argc, char** argv)
{
    // before anything logs: the binding takes effect only ahead of the first log call
    qorterminal::installLogBinding();
    if (argc < 3)
        return usage();
    int result = 0;
    if (std::strcmp(argv[1], "url") == 0) {
        const auto values = readValues(argc - 3, argv + 3);
        if (!values)
            return usage();
        result = qorprt::prtPrintURL(*values, argv[2], 0);
    } else if (std::strcmp(argv[1], "page") == 0 && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in)
            return usage();
        std::ostringstream page;
        page << in.rdbuf();
        result = showDialog(page.str());
    } else {
        return usage();
    }
    std::printf("result %d\n", result);
    return result == 0 ? 0 : 1;
}
