#pragma once

#include <cstdint>
#include <string>

namespace qorhtml {

// The arguments of one formatting call, fetched one at a time with the type the caller passed
// for the directive that needs it. vformat reads them from an argument list; tests and the fuzz
// target supply them from tables.
class FormatArgs {
public:
    virtual ~FormatArgs() = default;

    virtual int nextInt() = 0;           // %d %i %c %C and every '*', whatever length letters they carry
    virtual unsigned nextUnsigned() = 0; // %u %o %x %X, likewise
    virtual uintptr_t nextPointer() = 0; // %p
    virtual double nextDouble() = 0;     // %e %f %g
    virtual const char* nextText() = 0;  // %s %S
    virtual const unsigned char* nextBytes() = 0; // %b %m
};

// The formatter itself: formats `format` in `mode` into `out` (replaced); returns its length.
int formatWithArgs(int mode, std::string& out, const char* format, FormatArgs& args);

} // namespace qorhtml
