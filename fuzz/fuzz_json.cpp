#include "ipc/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Parses any text; whatever parses must print as JSON that parses back whole.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    qoripc::JSObject value;
    int consumed = value.parse(text.c_str());
    if (consumed < 0)
        return 0;
    // never past the end of the text, which ends at its first NUL
    if (static_cast<size_t>(consumed) > std::strlen(text.c_str()))
        std::abort();
    std::string printed = value.dump();
    qoripc::JSObject again;
    if (again.parse(printed.c_str()) != static_cast<int>(printed.size()))
        std::abort();
    (void)value.getInt();
    (void)value.getNumber();
    (void)value.getBool();
    return 0;
}
