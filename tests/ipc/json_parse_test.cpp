#include "ipc/json.h"

#include <gtest/gtest.h>

#include <string>

using qoripc::JSObject;

namespace {

struct Case {
    const char* in;
    int consumed;     // what parse returns
    const char* dump; // the value afterwards; unchecked when parse fails
};

TEST(JsonParse, Table)
{
    const Case cases[] = {
        // white space only leaves a fresh value null
        {"", 0, "null"},
        {" \t\r\n ", 5, "null"},
        {"  [ ]  x", 7, "[]"},
        // literals: a prefix of one is no value, trailing letters stay unconsumed
        {"true ", 5, "true"},
        {"null", 4, "null"},
        {"fals", 0, "null"},
        {"falsey", 5, "false"},
        {"xyz", 0, "null"},
        // members come out in key order, without spaces
        {"{ \"b\" : 1 , \"a\" : 2 }", 21, "{\"a\":2,\"b\":1}"},
        {"{\"b\":1,\"B\":2,\"ba\":3,\"\":4}", 25, "{\"\":4,\"B\":2,\"b\":1,\"ba\":3}"},
        // commas are optional, a trailing one is fine, two in a row are not
        {"[1 2 3]", 7, "[1,2,3]"},
        {"[1,2,3,]", 8, "[1,2,3]"},
        {"{\"a\":1 \"b\":2}", 13, "{\"a\":1,\"b\":2}"},
        {"{\"a\":1,}", 8, "{\"a\":1}"},
        {"[1,,2]", -1, nullptr},
        {"{\"a\":1,,\"b\":2}", -1, nullptr},
        {"[,]", -1, nullptr},
        // a colon followed by the closing brace leaves the member null
        {"{\"a\":}", 6, "{\"a\":null}"},
        {"{\"a\":xyz}", -1, nullptr},
        {"{\"a\":1,\"a\":[2]}", 15, "{\"a\":[2]}"},
        // a repeated key that gets no value keeps its kind but loses its elements
        {"{\"a\":[1],\"a\":}", 14, "{\"a\":[]}"},
        // unterminated and malformed structures
        {"[", -1, nullptr},
        {"[1", -1, nullptr},
        {"{", -1, nullptr},
        {"{\"a\"", -1, nullptr},
        {"{\"a\" 1}", -1, nullptr},
        {"{1:2}", -1, nullptr},
        {"\"abc", -1, nullptr},
        {"\"ab\\", -1, nullptr},
        {"\"ab\\\"", -1, nullptr},
        // numbers: '.', 'e' or 'E' make a double, and digits may be missing anywhere
        {"-12", 3, "-12"},
        {"1.5", 3, "1.5"},
        {"1e3", 3, "1000"},
        {"2E-2", 4, "0.02"},
        {"0.1234567890123456789", 21, "0.1234567890123457"},
        {"-", 1, "0"},
        {"1.", 2, "1"},
        {"2e", 2, "2"},
        {"1e400", 5, "null"},
        // the 32-bit kind keeps what fits, the rest becomes a double
        {"2147483647", 10, "2147483647"},
        {"-2147483648", 11, "-2147483648"},
        {"2147483648", 10, "2147483648"},
        {"-2147483649", 11, "-2147483649"},
        {"123456789012345678901234", 24, "1.234567890123457e+23"},
        // strings: raw control bytes are taken, printed escaped
        {"\"\x01\t\"", 4, "\"\\u0001\\t\""},
        {"\"\\/\\\"\\\\\"", 8, "\"/\\\"\\\\\""},
        {"{\"a\\nb\":1}", 10, "{\"a\\nb\":1}"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        JSObject v;
        EXPECT_EQ(v.parse(c.in), c.consumed) << "case " << i;
        if (c.consumed >= 0) {
            EXPECT_EQ(v.dump(), c.dump) << "case " << i;
        }
    }
}

TEST(JsonParse, Kinds)
{
    struct KindCase {
        const char* in;
        int32_t kind;
    };
    const KindCase cases[] = {
        {"null", JSObject::kNull},
        {"false", JSObject::kBool},
        {"\"\"", JSObject::kString},
        {"7", JSObject::kInt},
        {"7.0", JSObject::kNumber},
        {"7e0", JSObject::kNumber},
        {"{}", JSObject::kObject},
        {"[]", JSObject::kArray},
        {"4294967296", JSObject::kNumber},
        // leading zeros do not push a small integer out of the 32-bit kind
        {"0000000000000000000001", JSObject::kInt},
        {"-00000000000000000000000000000002147483648", JSObject::kInt},
        {"-0000000000000000000002147483649", JSObject::kNumber},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        JSObject v;
        v.parse(cases[i].in);
        EXPECT_EQ(v.getKind(), cases[i].kind) << "case " << i;
    }
}

TEST(JsonParse, UnrecognisedTextKeepsKindAndScalars)
{
    JSObject v = 5;
    EXPECT_EQ(v.parse("xyz"), 0);
    EXPECT_EQ(v.getKind(), JSObject::kInt);
    EXPECT_EQ(v.integer, 5);

    // a new kind leaves the old scalar in place
    EXPECT_EQ(v.parse("\"s\""), 3);
    EXPECT_EQ(v.integer, 5);

    // a number that holds no digits keeps the field of its kind as it was
    JSObject real = 2.5;
    EXPECT_EQ(real.parse("-e5"), 3);
    EXPECT_EQ(real.getKind(), JSObject::kNumber);
    EXPECT_EQ(real.number, 2.5);
    EXPECT_EQ(v.parse("-"), 1);
    EXPECT_EQ(v.getKind(), JSObject::kInt);
    EXPECT_EQ(v.integer, 5);

    JSObject list;
    list.parse("[1,2]");
    EXPECT_EQ(list.parse("-"), 1);
    EXPECT_TRUE(list.elements.empty());
}

TEST(JsonParse, DepthIsBounded)
{
    const int limit = JSObject::kMaxDepth;
    JSObject v;
    std::string deepest = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_EQ(v.parse(deepest.c_str()), 2 * limit);

    std::string tooDeep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    EXPECT_EQ(v.parse(tooDeep.c_str()), -1);

    std::string objects;
    for (int i = 0; i < limit; ++i)
        objects += "{\"a\":";
    std::string closed = objects + "1" + std::string(limit, '}');
    EXPECT_EQ(v.parse(closed.c_str()), static_cast<int>(closed.size()));
    objects += "{\"a\":";
    EXPECT_EQ(v.parse(objects.c_str()), -1);

    // far beyond the limit: fails without exhausting the stack
    std::string hostile(1000000, '[');
    EXPECT_EQ(v.parse(hostile.c_str()), -1);
}

TEST(JsonParse, NullText)
{
    EXPECT_EQ(JSObject().parse(nullptr), -1);
}

struct UnescapeCase {
    std::string raw;
    std::string want;
};

TEST(JsonUnescape, Table)
{
    const UnescapeCase cases[] = {
        {"a\\bb\\fc\\nd\\re\\tf", "a\bb\fc\nd\re\tf"},
        {"\\u00e9", "\xC3\xA9"},
        {"\\u20ac", "\xE2\x82\xAC"},
        {"\\u0041\\u007f", "A\x7F"},
        {"\\u0000", std::string(1, '\0')},
        // hex reading stops at the first non-hex character, the four are still taken
        {"\\u4zzzq", "\x04q"},
        {"\\u12", "u12"},
        // the four are read by the standard unsigned conversion: leading space, sign
        // and "0x" are taken, and the result is cut to 16 bits
        {"\\u 0e9", "\xC3\xA9"},
        {"\\u+041", "A"},
        {"\\u0x41", "A"},
        {"\\u-001", "\xEF\xBF\xBF"},
        // surrogate pairs combine; a lone surrogate becomes U+FFFD
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
        {"\\uD83D\\uDE00!", "\xF0\x9F\x98\x80!"},
        {"\\ud83dx", "\xEF\xBF\xBDx"},
        {"\\ud83d\\u0041", "\xEF\xBF\xBD"
                           "A"},
        {"\\ude00", "\xEF\xBF\xBD"},
        {"\\ud83d", "\xEF\xBF\xBD"},
        // three octal characters make one byte; with fewer left, the digit itself
        {"\\000", std::string(1, '\0')},
        {"\\0005", std::string("\0"
                               "5",
                               2)},
        {"\\101\\60x", "A0"},
        {"\\08x", std::string(1, '\0')},
        {"\\777", "\xFF"},
        {"\\7", "7"},
        {"\\q\\\"\\\\\\/", "q\"\\/"},
        {"end\\", "end"},
        {"plain", "plain"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string s = cases[i].raw;
        JSObject::unescape(s);
        EXPECT_EQ(s, cases[i].want) << "case " << i;
    }
}

} // namespace
