#include "ipc/json.h"

#include "common/base/encoding.h"
#include "common/base/saturate.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>

namespace qoripc {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skipSpace(const char* p)
{
    while (isSpace(*p))
        ++p;
    return p;
}

// The null handed out by failed const lookups; const, so never written.
const JSObject& sharedNull()
{
    static const JSObject null;
    return null;
}

struct ScannedString {
    const char* end = nullptr; // the closing quote, null when unterminated
    bool escaped = false;
};

// Finds the closing quote of a string body; a backslash takes the next
// character with it, and one just before the end of the text ends the scan.
ScannedString scanString(const char* p)
{
    ScannedString s;
    for (;;) {
        char c = *p;
        if (c == '"') {
            s.end = p;
            return s;
        }
        if (c == '\0')
            return s;
        if (c == '\\') {
            s.escaped = true;
            if (p[1] == '\0')
                return s;
            p += 2;
        } else {
            ++p;
        }
    }
}

void setInteger(JSObject& v, long long value)
{
    if (value >= INT32_MIN && value <= INT32_MAX) {
        v.kind = JSObject::kInt;
        v.integer = static_cast<int32_t>(value);
    } else {
        v.kind = JSObject::kNumber;
        v.number = static_cast<double>(value);
    }
}

// Converts the taken characters of a number as strtod would; nothing when
// they hold no number.
std::optional<double> readDouble(const char* begin, const char* end)
{
    double value = 0;
    auto r = std::from_chars(begin, end, value);
    if (r.ec == std::errc())
        return value;
    if (r.ec == std::errc::result_out_of_range)
        return std::strtod(begin, nullptr); // infinity or the underflowed value, as the C library gives it
    return std::nullopt;
}

const char* parseNumber(JSObject& v, const char* p)
{
    const char* begin = p;
    if (*p == '-')
        ++p;
    const char* digits = p;
    while (isDigit(*p))
        ++p;
    const char* digitsEnd = p;
    bool real = false;
    if (*p == '.') {
        real = true;
        ++p;
        while (isDigit(*p))
            ++p;
    }
    if (*p == 'e' || *p == 'E') {
        real = true;
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (isDigit(*p))
            ++p;
    }
    if (real) {
        // a conversion that finds no number leaves the field as it was
        v.kind = JSObject::kNumber;
        if (auto value = readDouble(begin, p))
            v.number = *value;
        return p;
    }
    v.kind = JSObject::kInt;
    if (digits == digitsEnd)
        return p; // a lone '-' holds no number: the field stays as it was
    // leading zeros add nothing to the value, so they do not count towards its length
    while (digitsEnd - digits > 1 && *digits == '0')
        ++digits;
    // 18 decimal digits always fit in 64 bits; longer integers go through the
    // double conversion instead of overflowing
    if (digitsEnd - digits <= 18) {
        long long value = 0;
        for (const char* d = digits; d != digitsEnd; ++d)
            value = value * 10 + (*d - '0');
        setInteger(v, *begin == '-' ? -value : value);
    } else {
        v.kind = JSObject::kNumber;
        v.number = readDouble(begin, p).value_or(v.number);
    }
    return p;
}

const char* parseLiteral(JSObject& v, const char* p)
{
    // compared one byte at a time, so a short text stops at its NUL
    if (p[0] == 't' && p[1] == 'r' && p[2] == 'u' && p[3] == 'e') {
        v.kind = JSObject::kBool;
        v.boolean = true;
        return p + 4;
    }
    if (p[0] == 'f' && p[1] == 'a' && p[2] == 'l' && p[3] == 's' && p[4] == 'e') {
        v.kind = JSObject::kBool;
        v.boolean = false;
        return p + 5;
    }
    if (p[0] == 'n' && p[1] == 'u' && p[2] == 'l' && p[3] == 'l') {
        v.kind = JSObject::kNull;
        return p + 4;
    }
    return p;
}

const char* parseValue(JSObject& v, const char* p, int depth);

const char* parseArray(JSObject& v, const char* p, int depth)
{
    v.kind = JSObject::kArray;
    p = skipSpace(p);
    while (*p != ']') {
        v.elements.emplace_back();
        const char* start = p;
        p = parseValue(v.elements.back(), p, depth);
        if (!p)
            return nullptr;
        // an unknown token consumes nothing; only a closing bracket may follow it
        if (p == start && *p != ']')
            return nullptr;
        p = skipSpace(p);
        if (*p == ',')
            p = skipSpace(p + 1);
    }
    return p + 1;
}

const char* parseObject(JSObject& v, const char* p, int depth)
{
    v.kind = JSObject::kObject;
    p = skipSpace(p);
    std::string key;
    for (;;) {
        if (*p == '}')
            return p + 1;
        if (*p != '"')
            return nullptr; // also the end of the text
        ScannedString s = scanString(p + 1);
        if (!s.end)
            return nullptr;
        key.assign(p + 1, s.end);
        if (s.escaped)
            JSObject::unescape(key);
        p = skipSpace(s.end + 1);
        if (*p != ':')
            return nullptr;
        // a repeated key parses into the earlier member, replacing its value
        JSObject& member = v.members[key];
        p = parseValue(member, p + 1, depth);
        if (!p)
            return nullptr;
        p = skipSpace(p);
        if (*p == ',')
            p = skipSpace(p + 1);
    }
}

// Parses one value with the white space around it; the end of what it took,
// or null on malformed text. `depth` counts the arrays and objects around it.
const char* parseValue(JSObject& v, const char* p, int depth)
{
    if (v.kind != JSObject::kNull) {
        v.members.clear();
        v.elements.clear();
    }
    p = skipSpace(p);
    switch (*p) {
    case '"': {
        ScannedString s = scanString(p + 1);
        if (!s.end)
            return nullptr;
        v.text.assign(p + 1, s.end);
        if (s.escaped)
            JSObject::unescape(v.text);
        v.kind = JSObject::kString;
        p = s.end + 1;
        break;
    }
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        p = parseNumber(v, p);
        break;
    case '[':
        // nesting is bounded so that hostile text cannot exhaust the stack
        if (depth >= JSObject::kMaxDepth)
            return nullptr;
        p = parseArray(v, p + 1, depth + 1);
        break;
    case '{':
        if (depth >= JSObject::kMaxDepth)
            return nullptr;
        p = parseObject(v, p + 1, depth + 1);
        break;
    default:
        p = parseLiteral(v, p);
        break;
    }
    return p ? skipSpace(p) : nullptr;
}

// Four characters read by the standard unsigned conversion in base 16 (which
// also takes leading space, a sign and "0x"), stopping at the first non-hex
// one; the result is a 16-bit code.
unsigned readHex4(const char* p)
{
    char four[5] = {p[0], p[1], p[2], p[3], '\0'};
    return static_cast<unsigned>(std::strtoul(four, nullptr, 16) & 0xFFFF);
}

bool isHighSurrogate(unsigned c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(unsigned c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Bytes that a JSON string cannot hold as they are: 0 none, else the letter of
// the short escape, or 'u' for the \u00XX form.
struct EscapeTable {
    char code[256];
    EscapeTable()
    {
        std::memset(code, 0, sizeof code);
        for (int c = 0; c < 0x20; ++c)
            code[c] = 'u';
        code[static_cast<unsigned char>('\b')] = 'b';
        code[static_cast<unsigned char>('\t')] = 't';
        code[static_cast<unsigned char>('\n')] = 'n';
        code[static_cast<unsigned char>('\f')] = 'f';
        code[static_cast<unsigned char>('\r')] = 'r';
        code[static_cast<unsigned char>('"')] = '"';
        code[static_cast<unsigned char>('\\')] = '\\';
    }
};

const EscapeTable kEscapes;

// Capacity of the per-thread print buffer kept between calls of dump().
constexpr size_t kKeptDumpBuffer = 1 << 20;

// Writes JSON text at the end of a string. Room is made ahead of each write
// (doubling the string) and the string is cut to what was written at the end,
// so that small writes cost no capacity check each.
class Printer {
public:
    explicit Printer(std::string& out) : out_(out), used_(out.size()) {}
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer() { out_.resize(used_); }

    void value(const JSObject& v);
    // The text escaped, between double quotes unless `quoted` is false.
    void string(const std::string& text, bool quoted = true);
    // A member's key with its colon, after a comma unless it is the first.
    void key(const std::string& key, bool first);

private:
    char* room(size_t n)
    {
        if (out_.size() - used_ < n)
            out_.resize(std::max(out_.size() * 2, used_ + n + 256));
        return &out_[used_];
    }
    void advance(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }
    void put(char c)
    {
        *room(1) = c;
        ++used_;
    }
    void put(const char* text, size_t n)
    {
        std::memcpy(room(n), text, n);
        used_ += n;
    }

    std::string& out_;
    size_t used_;
};

// Writes the bytes escaped at `w`, which has room for six characters per
// byte; the end of what was written.
char* writeEscaped(char* w, const unsigned char* p, const unsigned char* stop)
{
    static const char kHex[] = "0123456789abcdef";
    while (p != stop) {
        const unsigned char* run = p;
        while (p != stop && !kEscapes.code[*p])
            ++p;
        std::memcpy(w, run, static_cast<size_t>(p - run));
        w += p - run;
        if (p == stop)
            break;
        char code = kEscapes.code[*p];
        *w++ = '\\';
        if (code == 'u') {
            // every other control byte as \u00XX, which strict JSON readers accept
            *w++ = 'u';
            *w++ = '0';
            *w++ = '0';
            *w++ = kHex[*p >> 4];
            *w++ = kHex[*p & 15];
        } else {
            *w++ = code;
        }
        ++p;
    }
    return w;
}

// Texts longer than this are escaped in slices of this size, so that the room
// made for the worst case (six characters for one byte) stays small.
constexpr size_t kSlice = 4096;

void Printer::string(const std::string& text, bool quoted)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    if (text.size() <= kSlice) {
        char* w = room(text.size() * 6 + 2);
        if (quoted)
            *w++ = '"';
        w = writeEscaped(w, p, end);
        if (quoted)
            *w++ = '"';
        advance(w);
        return;
    }
    if (quoted)
        put('"');
    while (p != end) {
        const unsigned char* stop = p + std::min(static_cast<size_t>(end - p), kSlice);
        advance(writeEscaped(room(static_cast<size_t>(stop - p) * 6), p, stop));
        p = stop;
    }
    if (quoted)
        put('"');
}

void Printer::key(const std::string& key, bool first)
{
    if (key.size() > kSlice) {
        if (!first)
            put(',');
        string(key);
        put(':');
        return;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key.data());
    char* w = room(key.size() * 6 + 4);
    if (!first)
        *w++ = ',';
    *w++ = '"';
    w = writeEscaped(w, p, p + key.size());
    *w++ = '"';
    *w++ = ':';
    advance(w);
}

void Printer::value(const JSObject& v)
{
    switch (v.kind) {
    case JSObject::kNull:
        put("null", 4);
        break;
    case JSObject::kBool:
        if (v.boolean)
            put("true", 4);
        else
            put("false", 5);
        break;
    case JSObject::kString:
        string(v.text);
        break;
    case JSObject::kInt: {
        char* w = room(16);
        advance(std::to_chars(w, w + 16, v.integer).ptr);
        break;
    }
    case JSObject::kNumber: {
        // JSON has no infinity or NaN
        if (!std::isfinite(v.number)) {
            put("null", 4);
            break;
        }
        // the form of printf's "%.16g", without its locale
        char* w = room(32);
        advance(std::to_chars(w, w + 32, v.number, std::chars_format::general, 16).ptr);
        break;
    }
    case JSObject::kObject: {
        put('{');
        bool first = true;
        for (const auto& [name, member] : v.members) {
            key(name, first);
            first = false;
            value(member);
        }
        put('}');
        break;
    }
    case JSObject::kArray: {
        put('[');
        bool first = true;
        for (const JSObject& element : v.elements) {
            if (!first)
                put(',');
            first = false;
            value(element);
        }
        put(']');
        break;
    }
    default:
        break; // not a kind: prints nothing
    }
}

} // namespace

JSObject::JSObject() : kind(kNull), boolean(false), number(0), integer(0) {}

JSObject::JSObject(bool value) : JSObject()
{
    kind = kBool;
    boolean = value;
}

JSObject::JSObject(int value) : JSObject()
{
    kind = kInt;
    integer = value;
}

JSObject::JSObject(long value) : JSObject()
{
    setInteger(*this, value);
}

JSObject::JSObject(long long value) : JSObject()
{
    setInteger(*this, value);
}

JSObject::JSObject(unsigned value) : JSObject()
{
    setInteger(*this, static_cast<long long>(value));
}

JSObject::JSObject(unsigned long value) : JSObject(static_cast<unsigned long long>(value)) {}

JSObject::JSObject(unsigned long long value) : JSObject()
{
    if (value <= static_cast<unsigned long long>(INT32_MAX)) {
        kind = kInt;
        integer = static_cast<int32_t>(value);
    } else {
        kind = kNumber;
        number = static_cast<double>(value);
    }
}

JSObject::JSObject(double value) : JSObject()
{
    kind = kNumber;
    number = value;
}

JSObject::JSObject(const char* value) : JSObject()
{
    kind = kString;
    if (value)
        text = value;
}

JSObject::JSObject(const std::string& value) : JSObject()
{
    kind = kString;
    text = value;
}

JSObject::JSObject(std::string&& value) : JSObject()
{
    kind = kString;
    text = std::move(value);
}

JSObject::JSObject(const JSObject& other) = default;

JSObject::JSObject(JSObject&& other) noexcept
    : kind(other.kind), boolean(other.boolean), text(std::move(other.text)), number(other.number),
      integer(other.integer), members(std::move(other.members)), elements(std::move(other.elements))
{
}

JSObject& JSObject::operator=(const JSObject& other)
{
    if (this != &other) {
        JSObject copy(other);
        swap(copy);
    }
    return *this;
}

JSObject& JSObject::operator=(JSObject&& other) noexcept
{
    if (this != &other) {
        // moved through a temporary: `other` may be a member of this value
        JSObject taken(std::move(other));
        swap(taken);
    }
    return *this;
}

JSObject::~JSObject() = default;

int JSObject::parse(const char* text)
{
    if (!text)
        return -1;
    const char* end = parseValue(*this, text, 0);
    if (!end || end - text > INT_MAX)
        return -1;
    return static_cast<int>(end - text);
}

std::string JSObject::dump() const
{
    // printed into a per-thread buffer that keeps its capacity and copied once
    // at the final size, instead of regrowing a fresh text from nothing
    thread_local std::string buffer;
    buffer.clear();
    Printer(buffer).value(*this);
    std::string out(buffer);
    if (buffer.capacity() > kKeptDumpBuffer)
        std::string().swap(buffer); // an unusually large text: give its memory back
    return out;
}

void JSObject::dump(std::string& out) const
{
    Printer(out).value(*this);
}

int32_t JSObject::getInt() const
{
    switch (kind) {
    case kBool:
        return boolean ? 1 : 0;
    case kString: {
        long long value = std::strtoll(text.c_str(), nullptr, 10);
        return qorhtml::saturate_int32(value); // out of range saturates, as strtoll does at 64 bits
    }
    case kInt:
        return integer;
    case kNumber:
        // truncation toward zero; outside the 32-bit range it saturates, NaN gives 0
        return qorhtml::truncate_int32(number);
    default:
        return 0;
    }
}

double JSObject::getNumber() const
{
    switch (kind) {
    case kBool:
        return boolean ? 1 : 0;
    case kString:
        return std::strtod(text.c_str(), nullptr);
    case kInt:
        return integer;
    case kNumber:
        return number;
    default:
        return 0;
    }
}

bool JSObject::getBool() const
{
    switch (kind) {
    case kBool:
        return boolean;
    case kString:
        if (strcasecmp(text.c_str(), "true") == 0)
            return true;
        // a text without a number reads as 0; NaN differs from 0 and counts as true
        return std::strtod(text.c_str(), nullptr) != 0;
    case kInt:
        return integer != 0;
    case kNumber:
        return number != 0;
    default:
        return false;
    }
}

std::string JSObject::getString() const
{
    if (kind == kString)
        return text;
    return dump();
}

std::string* JSObject::getStringP()
{
    return kind == kString ? &text : nullptr;
}

const std::string* JSObject::getStringP() const
{
    return kind == kString ? &text : nullptr;
}

bool JSObject::exists(const char* key) const
{
    return members.find(key) != members.end();
}

const JSObject& JSObject::operator()(const char* key) const
{
    if (kind != kObject)
        return sharedNull();
    auto it = members.find(key);
    return it == members.end() ? sharedNull() : it->second;
}

JSObject& JSObject::operator()(const char* key)
{
    return (*this)(std::string(key));
}

JSObject& JSObject::operator()(const std::string& key)
{
    if (kind != kObject) {
        elements.clear();
        kind = kObject;
    }
    return members[key];
}

JSObject& JSObject::operator[](int index)
{
    if (kind != kArray) {
        members.clear();
        kind = kArray;
    }
    if (index < 0) {
        // each thread gets its own scratch value, fresh on every return, so a
        // caller writing into it disturbs neither later lookups nor other threads
        thread_local JSObject scratch;
        scratch = JSObject();
        return scratch;
    }
    size_t i = static_cast<size_t>(index);
    if (i >= elements.size())
        elements.resize(i + 1);
    return elements[i];
}

const JSObject& JSObject::operator[](int index) const
{
    if (kind != kArray || index < 0 || static_cast<size_t>(index) >= elements.size())
        return sharedNull();
    return elements[static_cast<size_t>(index)];
}

void JSObject::swap(JSObject& other) noexcept
{
    std::swap(kind, other.kind);
    std::swap(boolean, other.boolean);
    text.swap(other.text);
    std::swap(number, other.number);
    std::swap(integer, other.integer);
    members.swap(other.members);
    elements.swap(other.elements);
}

void JSObject::escape(std::string& out, const std::string& text)
{
    Printer(out).string(text, false);
}

namespace {

// The character a one-letter escape stands for: \b \f \n \r \t; any other stands for itself.
char escapedChar(char e)
{
    static const char kLetters[] = "bfnrt";
    static const char kControls[] = "\b\f\n\r\t";
    const char* letter = e ? std::strchr(kLetters, e) : nullptr;
    return letter ? kControls[letter - kLetters] : e;
}

} // namespace

void JSObject::unescape(std::string& text)
{
    size_t n = text.size();
    size_t r = text.find('\\');
    if (r == std::string::npos)
        return;
    size_t w = r;
    char* s = &text[0];
    while (r < n) {
        char c = s[r];
        if (c != '\\') {
            s[w++] = c;
            ++r;
            continue;
        }
        if (r + 1 >= n)
            break; // a backslash with nothing after it is dropped
        char e = s[r + 1];
        r += 2;
        if (e >= '0' && e <= '7') {
            // three octal characters counted from the digit itself
            if (n - r < 2) {
                s[w++] = e;
                continue;
            }
            unsigned value = 0;
            for (size_t i = r - 1; i < r + 2 && s[i] >= '0' && s[i] <= '7'; ++i)
                value = value * 8 + static_cast<unsigned>(s[i] - '0');
            r += 2;
            s[w++] = static_cast<char>(value & 0xFF);
            continue;
        }
        if (e != 'u') {
            s[w++] = escapedChar(e);
            continue;
        }
        if (n - r < 4) {
            s[w++] = 'u';
            continue;
        }
        unsigned code = readHex4(s + r);
        r += 4;
        if (isHighSurrogate(code)) {
            unsigned low = 0;
            if (n - r >= 6 && s[r] == '\\' && s[r + 1] == 'u')
                low = readHex4(s + r + 2);
            if (isLowSurrogate(low)) {
                // a surrogate pair encodes one code point above U+FFFF
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                r += 6;
            } else {
                code = 0xFFFD; // a lone surrogate cannot be encoded: replace it
            }
        } else if (isLowSurrogate(code)) {
            code = 0xFFFD;
        }
        // at most 4 bytes (the value is at most U+10FFFF) for the 6 or 12 characters read:
        // writing stays behind reading
        w += qorhtml::encodeUtf8(code, s + w);
    }
    text.resize(w);
}

} // namespace qoripc

namespace qorhtml {

bool readJSON(qoripc::JSObject& value, const std::string& path)
{
    value.kind = qoripc::JSObject::kNull;
    value.text.clear();
    value.members.clear();
    value.elements.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string content;
    char chunk[4096];
    for (;;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, f);
        content.append(chunk, got);
        if (got < sizeof chunk)
            break;
    }
    std::fclose(f);
    int consumed = value.parse(content.c_str());
    return consumed >= 0 && static_cast<size_t>(consumed) == content.size();
}

} // namespace qorhtml
