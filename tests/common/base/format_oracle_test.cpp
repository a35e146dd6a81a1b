// Differential test: the formatter against Python's "%" operator for the directives both know
// (d i u o x X e f g c s with '-', '0', width, '*' and precision).
#include "common/base/format.h"

#include "format_table_args.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace qortest;

namespace {

// The script handles one call per line: the format in hex, then tab-separated fields whose first
// letter gives the kind (i for a decimal integer, d for a hex float, s for hex text). Hex keeps
// tabs and line feeds in a text from breaking the line, and Latin-1 maps each byte to one
// character and back.
constexpr const char* kOracle = R"(
import sys
for line in sys.stdin:
    fields = line.rstrip('\n').split('\t')
    fmt = bytes.fromhex(fields[0]).decode('latin-1')
    args = []
    for field in fields[1:]:
        kind, value = field[0], field[1:]
        if kind == 'i':
            args.append(int(value))
        elif kind == 'd':
            args.append(float.fromhex(value))
        else:
            args.append(bytes.fromhex(value).decode('latin-1'))
    print((fmt % tuple(args)).encode('latin-1').hex())
)";

using qortest::hexBytes;

// Deterministic choices (a linear congruential generator).
class Dice {
public:
    explicit Dice(uint32_t seed) : state_(seed) {}
    uint32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same calls on every platform.
        // The low bits of such a generator repeat quickly, so next() folds the high half into them
        // before below() takes a remainder.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ ^ (state_ >> 16);
    }
    // The result is 0 to n - 1; n must be positive, since a zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state_;
};

// One generated call: the format, its arguments, and the same arguments as oracle input fields.
struct Call {
    std::string format;
    std::vector<FormatArg> args;
    // Each field begins with its own tab, so the string can follow the hex format directly.
    std::string fields;
};

// The value comes separately as 64 bits so that an unsigned argument above INT_MAX is written for
// Python as a positive number.
void addInt(Call& call, FormatArg arg, int64_t value)
{
    call.args.push_back(arg);
    call.fields += "\ti" + std::to_string(value);
}

std::string texts[2048]; // keeps generated strings alive while their pointers are used
size_t textCount = 0;

// Appends one directive with its arguments.
void addDirective(Call& call, Dice& dice)
{
    static const char kConversions[] = "diuoxXefgcs";
    // The empty entry stands twice, so two directives in five have no flag. "-0" checks that left
    // alignment wins over zero padding.
    static const char* const kFlags[] = {"", "", "-", "0", "-0"};
    const char conversion = kConversions[dice.below(11)];
    const bool isFloat = conversion == 'e' || conversion == 'f' || conversion == 'g';
    call.format += '%';
    call.format += kFlags[dice.below(5)];
    switch (dice.below(4)) {
    case 0:
        break;
    case 1:
        call.format += std::to_string(dice.below(4));
        break;
    case 2:
        call.format += std::to_string(dice.below(25));
        break;
    case 3:
        call.format += '*';
        // A zero is added first, then replaced by the drawn width in both places: a width of 7
        // sets the argument to 7 and turns the last field from i0 into i7. The width must be added
        // before the precision and the value, because both formatters read in that order.
        addInt(call, argInt(0), 0);
        call.args.back().integer = dice.below(25);
        call.fields.erase(call.fields.rfind('\t'));
        call.fields += "\ti" + std::to_string(call.args.back().integer);
        break;
    }
    // Integers get no precision because the two sides differ there: the formatter ignores it,
    // while Python fills up with zeros to that many digits.
    if (isFloat || conversion == 's') {
        switch (dice.below(5)) {
        case 0:
            break;
        case 1:
            call.format += '.';
            break;
        case 2:
            call.format += "." + std::to_string(dice.below(4));
            break;
        case 3:
            call.format += "." + std::to_string(dice.below(21));
            break;
        case 4: {
            const int precision = dice.below(21);
            call.format += ".*";
            addInt(call, argInt(precision), precision);
            break;
        }
        }
    }
    // The draw for 'l' happens only when the conversion takes one, so reordering these conditions
    // changes every later call made from the same seed.
    const bool isLong = conversion != 'c' && conversion != 's' && !isFloat && dice.below(4) == 0;
    if (isLong || (isFloat && dice.below(4) == 0))
        call.format += 'l';
    call.format += conversion;
    switch (conversion) {
    case 'd':
    case 'i': {
        // The full 32-bit range comes first; a third of the values are then replaced by -1000 to
        // 1000, and one in twenty by a limit of int.
        int value = static_cast<int>(dice.next());
        if (dice.below(3) == 0)
            value = dice.below(2001) - 1000;
        if (dice.below(20) == 0)
            value = dice.below(2) ? INT32_MIN : INT32_MAX;
        addInt(call, argInt(value), value); // an 'l' changes nothing
        break;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        // The wide draw often sets the top bit. Such a value must reach Python as positive, or its
        // %x would print a minus sign and the magnitude.
        unsigned value = dice.below(3) == 0 ? static_cast<unsigned>(dice.below(5000)) : dice.next();
        addInt(call, argUnsigned(value), value);
        break;
    }
    case 'c': {
        const int value = 32 + dice.below(95);
        addInt(call, argInt(value), value);
        break;
    }
    case 's': {
        // FormatArg holds only a pointer, so the text lives in this ring and is overwritten after
        // 2048 further texts. The pointer is taken after the text is filled, since appending can
        // move its buffer.
        std::string& text = texts[textCount++ % std::size(texts)];
        text.clear();
        for (int n = dice.below(13); n > 0; --n)
            text += static_cast<char>(32 + dice.below(95));
        call.args.push_back(argText(text.c_str()));
        call.fields += "\ts" + hexBytes(text);
        break;
    }
    default: {
        // These cover negative zero, rounding ties such as 0.5 and 2.5, a carry into a new digit
        // (9.9999996 gives 10.000000 with %f) and values near the point where %g changes its
        // notation.
        static const double kSpecial[] = {0.0,  -0.0, 0.5,         2.5,       0.125,
                                          -1.0, 1e-7, 123456789.0, 9.9999996, 0.000099995};
        double value;
        if (dice.below(4) == 0) {
            value = kSpecial[dice.below(10)];
        } else {
            // The start value is below 10 and is scaled up by at most 10^15, so it stays around
            // 10^16 at most. Even with 20 decimals the text is about 39 characters, short of the
            // length at which the formatter cuts a float.
            value = static_cast<double>(dice.next()) / 4294967296.0 * 10.0;
            for (int e = dice.below(31) - 15; e > 0; --e)
                value *= 10.0;
            for (int e = dice.below(16); e > 0; --e)
                value /= 10.0;
            if (dice.below(2))
                value = -value;
        }
        char exact[64];
        // %a writes the double exactly, so Python rebuilds the same bits and a difference can come
        // only from the formatting.
        std::snprintf(exact, sizeof exact, "%a", value);
        call.args.push_back(argDouble(value));
        call.fields += std::string("\td") + exact;
        break;
    }
    }
}

// Real argument lists for calls of one directive, so that the reads go through va_arg.
int formatVar(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = qorhtml::vformat(qorhtml::kFormatPlain, out, format, args);
    va_end(args);
    return length;
}

// T is int, unsigned, double or a char pointer, types that pass through an ellipsis without
// promotion. One directive has at most two '*' arguments, width before precision.
template <typename T> std::string callWith(const char* format, const std::vector<int>& stars, T value)
{
    std::string out;
    if (stars.empty())
        formatVar(out, format, value);
    else if (stars.size() == 1)
        formatVar(out, format, stars[0], value);
    else
        formatVar(out, format, stars[0], stars[1], value);
    return out;
}

// Works only for a call of one directive: the last argument is the value and those before it are
// '*' integers. Each value is cast back to the type that the directive reads.
std::string callVarargs(const Call& call)
{
    std::vector<int> stars;
    for (size_t i = 0; i + 1 < call.args.size(); ++i)
        stars.push_back(static_cast<int>(call.args[i].integer));
    const FormatArg& last = call.args.back();
    const char* f = call.format.c_str();
    switch (last.kind) {
    case FormatArg::Int:
        return callWith(f, stars, static_cast<int>(last.integer));
    case FormatArg::Unsigned:
        return callWith(f, stars, static_cast<unsigned>(last.integer));
    case FormatArg::Double:
        return callWith(f, stars, last.real);
    case FormatArg::Text:
        return callWith(f, stars, static_cast<const char*>(last.pointer));
    default:
        return "unexpected kind";
    }
}

std::vector<std::string> oracle(const std::vector<Call>& calls)
{
    std::string input;
    for (const Call& call : calls)
        input += hexBytes(call.format) + call.fields + "\n";
    const ProcessResult result = runPython(kOracle, input);
    EXPECT_EQ(result.status, 0) << "python failed";
    std::vector<std::string> lines;
    std::istringstream stream(result.out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    EXPECT_EQ(lines.size(), calls.size());
    // A failed or short Python run leaves fewer lines; filling up with empty ones lets the callers
    // index by call without running past the end.
    lines.resize(calls.size());
    return lines;
}

TEST(FormatOracle, SingleDirectivesThroughArgumentListsMatchPython)
{
    Dice dice(12345);
    std::vector<Call> calls(3000);
    for (Call& call : calls) {
        // The closing '>' shows whether right-hand padding and the text after a directive survive,
        // and keeps the result from being empty.
        call.format = dice.below(2) ? "<" : "";
        addDirective(call, dice);
        call.format += ">";
    }
    const std::vector<std::string> want = oracle(calls);
    // The loop ends after 20 mismatches, so a general fault does not flood the log.
    int failures = 0;
    for (size_t i = 0; i < calls.size() && failures < 20; ++i) {
        const std::string got = callVarargs(calls[i]);
        EXPECT_EQ(hexBytes(got), want[i])
            << "case " << i << ": " << calls[i].format << " args" << calls[i].fields << " gave " << got;
        failures += hexBytes(got) != want[i];
    }
}

TEST(FormatOracle, DirectiveSequencesMatchPython)
{
    Dice dice(777);
    std::vector<Call> calls(1500);
    for (Call& call : calls) {
        for (int n = 1 + dice.below(4); n > 0; --n) {
            addDirective(call, dice);
            call.format += dice.below(2) ? " | " : "%%";
        }
    }
    const std::vector<std::string> want = oracle(calls);
    int failures = 0;
    for (size_t i = 0; i < calls.size() && failures < 20; ++i) {
        // The number of arguments varies from call to call, which a C++ variadic call cannot
        // express, so the table supplies them. It also shows a wrong type, an extra read or an
        // argument left over.
        TableArgs args(calls[i].args);
        std::string got;
        qorhtml::formatWithArgs(qorhtml::kFormatPlain, got, calls[i].format.c_str(), args);
        EXPECT_EQ(args.errors(), "") << "case " << i;
        EXPECT_EQ(args.leftover(), 0u) << "case " << i;
        EXPECT_EQ(hexBytes(got), want[i])
            << "case " << i << ": " << calls[i].format << " args" << calls[i].fields << " gave " << got;
        failures += hexBytes(got) != want[i];
    }
}

} // namespace
