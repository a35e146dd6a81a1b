#pragma once

#include "common/base/format_args.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qortest {

// One argument of a formatting call, with the type the caller passes.
struct FormatArg {
    enum Kind { Int, Unsigned, Pointer, Double, Text, Bytes } kind;
    int64_t integer = 0;
    double real = 0;
    const void* pointer = nullptr;
};

inline FormatArg argInt(int v)
{
    return {FormatArg::Int, v};
}
inline FormatArg argUnsigned(unsigned v)
{
    return {FormatArg::Unsigned, v};
}
inline FormatArg argPointer(const void* p)
{
    return {FormatArg::Pointer, 0, 0, p};
}
inline FormatArg argDouble(double v)
{
    return {FormatArg::Double, 0, v};
}
inline FormatArg argText(const char* s)
{
    return {FormatArg::Text, 0, 0, s};
}
inline FormatArg argBytes(const unsigned char* b)
{
    return {FormatArg::Bytes, 0, 0, b};
}

// Hands out a list of arguments and notes every read of the wrong type, past the end, and
// (through leftover()) every argument never read.
class TableArgs : public qorhtml::FormatArgs {
public:
    explicit TableArgs(std::vector<FormatArg> args) : args_(std::move(args)) {}

    int nextInt() override { return static_cast<int>(take(FormatArg::Int).integer); }
    unsigned nextUnsigned() override { return static_cast<unsigned>(take(FormatArg::Unsigned).integer); }
    uintptr_t nextPointer() override { return reinterpret_cast<uintptr_t>(take(FormatArg::Pointer).pointer); }
    double nextDouble() override { return take(FormatArg::Double).real; }
    const char* nextText() override { return static_cast<const char*>(take(FormatArg::Text).pointer); }
    const unsigned char* nextBytes() override
    {
        return static_cast<const unsigned char*>(take(FormatArg::Bytes).pointer);
    }

    // Faults noted so far, empty when every read matched.
    const std::string& errors() const { return errors_; }
    size_t leftover() const { return args_.size() - next_; }

private:
    FormatArg take(FormatArg::Kind kind)
    {
        if (next_ >= args_.size()) {
            errors_ += "read past the last argument; ";
            return FormatArg{kind};
        }
        const FormatArg& arg = args_[next_];
        if (arg.kind != kind)
            errors_ += "argument " + std::to_string(next_) + " read as kind " + std::to_string(kind) +
                       " but passed as kind " + std::to_string(arg.kind) + "; ";
        ++next_;
        return arg;
    }

    std::vector<FormatArg> args_;
    size_t next_ = 0;
    std::string errors_;
};

} // namespace qortest
