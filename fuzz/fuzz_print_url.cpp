#include "common/fs/path.h"
#include "prt/client/print_jobs.h"
#include "prt/client/terminal_print_hooks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

// A URL a dialog's script hands the print hooks: what the check lets through must stay inside the
// print directory once the printer client has resolved it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> file = qorprt::checkPrintURL(url);
    if (!file)
        return 0;
    if (file->empty() || file->find('\\') != std::string::npos || file->find('\0') != std::string::npos)
        std::abort();
    const std::string base = "/base/print";
    const std::string resolved = qorhtml::joinPath(base, qorprt::withoutFileScheme(*file));
    if (!qorhtml::isWithin(resolved, base))
        std::abort();
    return 0;
}
