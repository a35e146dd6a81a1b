// The catalog file reader on arbitrary bytes, and lookups of every key it found.
#include "common/catalog.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // an in-memory file, so that no disk is touched
    static const int fd = ::memfd_create("fuzz_catalog", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;

    std::map<std::string, std::string> texts;
    if (!qorhtml::Catalog::parse(path, texts))
        __builtin_trap();
    qorhtml::Catalog catalog;
    if (!catalog.load(path))
        __builtin_trap();
    for (const auto& entry : texts) {
        // every entry has a key without line breaks and a non-empty text
        if (entry.second.empty() || entry.first.find('\n') != std::string::npos ||
            entry.first.find('=') != std::string::npos || entry.second != catalog.get2(entry.first, "") ||
            entry.second.c_str() != std::string(catalog.get(entry.first)))
            __builtin_trap();
    }
    return 0;
}
