#include "common/base/format.h"

#include "common/base/format_args.h"
#include "common/base/html_escape.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace qorhtml {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kBufferSize = 64;
// A pad longer than this is cut: a width from a template must not claim gigabytes.
constexpr int64_t kMaxPad = 65536;
// A double has fewer than 1100 significant decimals after its point, so a larger precision
// changes nothing in the 63 bytes kept, but would make the platform's printf work that much.
constexpr int kMaxFloatPrecision = 1100;

// Reads the argument list with the type each directive's caller passed.
class VaListArgs : public FormatArgs {
public:
    explicit VaListArgs(va_list args) { va_copy(args_, args); }
    ~VaListArgs() override { va_end(args_); }
    VaListArgs(const VaListArgs&) = delete;
    VaListArgs& operator=(const VaListArgs&) = delete;

    int nextInt() override { return va_arg(args_, int); }
    unsigned nextUnsigned() override { return va_arg(args_, unsigned); }
    uintptr_t nextPointer() override { return reinterpret_cast<uintptr_t>(va_arg(args_, const void*)); }
    double nextDouble() override { return va_arg(args_, double); }
    const char* nextText() override { return va_arg(args_, const char*); }
    const unsigned char* nextBytes() override
    {
        return static_cast<const unsigned char*>(va_arg(args_, const void*));
    }

private:
    va_list args_;
};

// One directive as written, before any argument is read.
struct Directive {
    bool left = false;
    bool zero = false;
    int width = -1;
    bool widthStar = false;
    int precision = -1;
    bool precisionStar = false;
    bool comma = false;
    int count = 0;
    bool countStar = false;
    char conversion = 0; // 0 when the format ended inside the directive
};

// Decimal digits at `p`, saturating at INT_MAX instead of overflowing.
int readNumber(const char*& p)
{
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = std::min<int64_t>(value * 10 + (*p - '0'), INT_MAX);
        ++p;
    }
    return static_cast<int>(value);
}

// Parses the directive after a '%' (flags, width, precision, byte count, h, l, conversion)
// and leaves `p` after its conversion character (or at the end of the format).
Directive parseDirective(const char*& p)
{
    Directive d;
    if (*p == '-') {
        d.left = true;
        ++p;
    }
    if (*p == '0') {
        d.zero = true;
        ++p;
    }
    if (*p == '*') {
        d.widthStar = true;
        ++p;
    } else if (*p >= '0' && *p <= '9') {
        d.width = readNumber(p);
    }
    if (*p == '.' || *p == ',') {
        d.comma = *p == ',';
        ++p;
        if (*p == '*') {
            d.precisionStar = true;
            ++p;
        } else {
            d.precision = readNumber(p);
        }
    }
    if (*p == '[') {
        ++p;
        if (*p == '*') {
            d.countStar = true;
            ++p;
        } else {
            d.count = readNumber(p);
        }
    }
    // the length letters change nothing: integers are 32 bits whatever they say, on every platform
    if (*p == 'h')
        ++p;
    if (*p == 'l')
        ++p;
    d.conversion = *p;
    if (*p)
        ++p;
    return d;
}

// Pads `text` (of length `length` for the padding rule, which may differ from its size) to the
// width: pad characters before it, or spaces after it when left-justified. With `signFirst`,
// zero padding and a leading '-', the sign goes before the zeros.
void appendPadded(std::string& out, const Directive& d, const char* text, size_t size, int64_t length,
                  char pad, bool signFirst = false)
{
    const int64_t padCount =
        d.width >= 0 && d.width > length ? std::min<int64_t>(d.width - length, kMaxPad) : 0;
    if (d.left) {
        out.append(text, size);
        out.append(static_cast<size_t>(padCount), ' ');
        return;
    }
    if (signFirst && pad == '0' && size > 0 && text[0] == '-') {
        out.push_back('-');
        ++text;
        --size;
    }
    out.append(static_cast<size_t>(padCount), pad);
    out.append(text, size);
}

void appendPadded(std::string& out, const Directive& d, const std::string& text, int64_t length, char pad)
{
    appendPadded(out, d, text.data(), text.size(), length, pad);
}

void appendInteger(std::string& out, const Directive& d, FormatArgs& args)
{
    char buffer[kBufferSize];
    int n = 0;
    switch (d.conversion) {
    case 'd':
    case 'i':
        n = std::snprintf(buffer, sizeof buffer, "%d", args.nextInt());
        break;
    case 'p':
        n = std::snprintf(buffer, sizeof buffer, "%jX", static_cast<uintmax_t>(args.nextPointer()));
        break;
    default: {
        const unsigned value = args.nextUnsigned();
        if (d.conversion == 'u')
            n = std::snprintf(buffer, sizeof buffer, "%u", value);
        else if (d.conversion == 'o')
            n = std::snprintf(buffer, sizeof buffer, "%o", value);
        else if (d.conversion == 'x')
            n = std::snprintf(buffer, sizeof buffer, "%x", value);
        else
            n = std::snprintf(buffer, sizeof buffer, "%X", value);
        break;
    }
    }
    const size_t size = static_cast<size_t>(std::clamp(n, 0, kBufferSize - 1));
    appendPadded(out, d, buffer, size, static_cast<int64_t>(size), d.zero ? '0' : ' ', true);
}

void appendFloat(std::string& out, const Directive& d, FormatArgs& args)
{
    const double value = args.nextDouble();
    const int precision = std::min(d.precision, kMaxFloatPrecision);
    char buffer[kBufferSize];
    // a text longer than the buffer is cut to its first 63 bytes
    int n = 0;
    if (d.conversion == 'e')
        n = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    else if (d.conversion == 'f')
        n = std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
    else
        n = std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    const size_t size = static_cast<size_t>(std::clamp(n, 0, kBufferSize - 1));
    appendPadded(out, d, buffer, size, static_cast<int64_t>(size), d.zero ? '0' : ' ', true);
}

void appendCharacter(std::string& out, const Directive& d, FormatArgs& args, bool escape)
{
    const char c = static_cast<char>(args.nextInt() & 0xFF);
    if (!escape) {
        appendPadded(out, d, &c, 1, 1, ' ');
        return;
    }
    std::string text(1, c);
    html_escape(text);
    appendPadded(out, d, text, 1, ' ');
}

void appendText(std::string& out, const Directive& d, FormatArgs& args, bool escape)
{
    const char* text = args.nextText();
    if (!text)
        text = "<null>";
    // never read past the precision: the text need not be terminated within it
    const size_t size =
        d.precision >= 0 ? strnlen(text, static_cast<size_t>(d.precision)) : std::strlen(text);
    if (!escape) {
        appendPadded(out, d, text, size, static_cast<int64_t>(size), ' ');
        return;
    }
    std::string escaped(text, size);
    html_escape(escaped);
    appendPadded(out, d, escaped, static_cast<int64_t>(size), ' ');
}

void appendAmount(std::string& out, const Directive& d, FormatArgs& args)
{
    const unsigned char* bytes = args.nextBytes();
    const int p = std::max(d.precision, 0);
    if (std::max<int64_t>(int64_t(p) + 3, 2 * int64_t(d.count) + 1) > kBufferSize - 1) {
        out += "<OVERFLOW>";
        return;
    }
    // a null block has no digits to read
    if (!bytes && d.count > 0) {
        out += "<null>";
        return;
    }
    // text = sign, then the number; the checks above keep it within 63 bytes
    char text[kBufferSize + 2];
    int length = 0;
    for (int i = 0; i < d.count; ++i) {
        text[length++] = kHexDigits[bytes[i] >> 4];
        text[length++] = kHexDigits[bytes[i] & 15];
    }
    const bool negative = length > 0 && text[0] == 'D';
    char* number = text + (negative ? 1 : 0);
    if (negative)
        text[0] = '-';
    int digits = length - (negative ? 1 : 0);
    const char point = d.comma ? ',' : '.';
    if (p > 0) {
        if (digits <= p) {
            const int zeros = p + 1 - digits;
            std::memmove(number + zeros, number, static_cast<size_t>(digits));
            std::memset(number, '0', static_cast<size_t>(zeros));
            digits = p + 1;
        }
        std::memmove(number + digits - p + 1, number + digits - p, static_cast<size_t>(p));
        number[digits - p] = point;
        ++digits;
    }
    // one digit always stays before the point
    int drop = 0;
    while (drop + 1 < digits && number[drop] == '0' && number[drop + 1] != point)
        ++drop;
    std::memmove(number, number + drop, static_cast<size_t>(digits - drop));
    length = static_cast<int>(number - text) + digits - drop;
    // the zeros of zero-padding go before the sign
    appendPadded(out, d, text, static_cast<size_t>(length), length, d.zero ? '0' : ' ');
}

void appendDump(std::string& out, const Directive& d, FormatArgs& args)
{
    const unsigned char* bytes = args.nextBytes();
    if (!bytes && d.count > 0) {
        out += "<null>";
        return;
    }
    const int64_t length = 2 * int64_t(d.count);
    const int64_t padCount =
        d.width >= 0 && d.width > length ? std::min<int64_t>(d.width - length, kMaxPad) : 0;
    if (!d.left)
        out.append(static_cast<size_t>(padCount), ' ');
    char chunk[kBufferSize];
    size_t used = 0;
    for (int i = 0; i < d.count; ++i) {
        chunk[used++] = kHexDigits[bytes[i] >> 4];
        chunk[used++] = kHexDigits[bytes[i] & 15];
        if (used == sizeof chunk) {
            out.append(chunk, used);
            used = 0;
        }
    }
    out.append(chunk, used);
    if (d.left)
        out.append(static_cast<size_t>(padCount), ' ');
}

// True for the conversions that read arguments in this mode.
bool isConversion(char c, int mode)
{
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'p':
    case 'e':
    case 'f':
    case 'g':
    case 'c':
    case 's':
    case 'b':
    case 'm':
        return true;
    case 'S':
    case 'C':
        return mode == kFormatHtml;
    default:
        return false;
    }
}

} // namespace

int formatWithArgs(int mode, std::string& out, const char* format, FormatArgs& args)
{
    out.clear();
    if (!format)
        return 0;
    const char* p = format;
    while (*p) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            out.append(p);
            break;
        }
        out.append(p, static_cast<size_t>(percent - p));
        p = percent + 1;
        if (*p == '%') {
            out.push_back('%');
            ++p;
            continue;
        }
        Directive d = parseDirective(p);
        // an unfinished directive at the end of the format appends nothing and reads nothing
        if (!d.conversion)
            break;
        // letters that are no conversion here are copied and read nothing, '*' arguments included
        if (!isConversion(d.conversion, mode)) {
            out.push_back(d.conversion);
            continue;
        }
        if (d.widthStar)
            d.width = args.nextInt();
        if (d.precisionStar)
            d.precision = args.nextInt();
        if (d.countStar)
            d.count = args.nextInt();
        switch (d.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'p':
            appendInteger(out, d, args);
            break;
        case 'e':
        case 'f':
        case 'g':
            appendFloat(out, d, args);
            break;
        case 'c':
        case 'C':
            appendCharacter(out, d, args, d.conversion == 'C');
            break;
        case 's':
        case 'S':
            appendText(out, d, args, d.conversion == 'S');
            break;
        case 'b':
            appendAmount(out, d, args);
            break;
        case 'm':
            appendDump(out, d, args);
            break;
        }
    }
    return static_cast<int>(std::min<size_t>(out.size(), INT_MAX));
}

int vformat(int mode, std::string& out, const char* format, va_list args)
{
    VaListArgs source(args);
    return formatWithArgs(mode, out, format, source);
}

int formatHtmlV(std::string& out, const char* format, va_list args)
{
    return vformat(kFormatHtml, out, format, args);
}

int format(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = vformat(kFormatPlain, out, format, args);
    va_end(args);
    return length;
}

int formatHtml(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = vformat(kFormatHtml, out, format, args);
    va_end(args);
    return length;
}

} // namespace qorhtml
