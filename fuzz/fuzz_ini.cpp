// The settings-file reader on arbitrary bytes, then lookups, set and remove on what it read.
#include "common/base/ini_file.h"

#include "common/base/string_helpers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // an in-memory file, so that no disk is touched
    static const int fd = ::memfd_create("fuzz_ini", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;

    IniFile ini(path);
    if (ini.errorLine < -1)
        __builtin_trap();
    std::map<std::string, std::string> values;
    for (const auto& entry : ini.sections) {
        ini.getSection(entry.first, values);
        for (const auto& value : values)
            ini.get(entry.first, value.first, "");
    }
    if (!ini.sections.empty()) {
        const std::string first = ini.sections.begin()->first;
        ini.getSection(first, values);
        const std::string key = values.empty() ? "k" : qorhtml::trim(values.begin()->first);
        // a key that set accepts reads back with its value
        if (ini.set(first, key, "v") && ini.get(first, key, "") != "v")
            __builtin_trap();
        ini.remove(first, key);
    }
    return 0;
}
