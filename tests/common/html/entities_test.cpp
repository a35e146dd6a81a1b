#include "common/html/entities.h"

#include "common/html/entity_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

using qorhtml::decode_entities;
using qorhtml::decode_entity;

namespace {

TEST(Entities, DecodeEntity)
{
    struct Case {
        const char* in;
        int32_t want;
    };
    const Case cases[] = {
        {"&amp;", 38},
        {"&#x41;", 65},
        {"&#X41;", 65},
        {"&#65;", 65},
        {"&emsp;", 8195},
        {"&emsp13;", 0x2004},
        {"&sup1;", 185},
        {"&sup;", 0x2283},
        {"&NotEqualTilde;", 0x2242}, // two characters in HTML5: the first is kept
        {"&zzz;", -1},
        {"&amp", -1}, // no ";" anywhere
        {"amp;", -1},
        {"", -1},
        {"&;", -1},
        {"&AMP;", 38},
        {"&Amp;", -1},
        {"&fflig;", -1}, // beyond U+2AFD: not in the table
        {"&amp x;", -1}, // the name runs to the first ";"
        {"&#65 x;", 65},
        {"&# 65;", 65}, // formatted scanning skips white space
        {"&#+65;", 65},
        {"&#x0x41;", 65},
        {"&#xZ;", -1},
        {"&#;", -1},
        {"&#x;", -1},
        {"&#0;", 0xFFFD},     // not a character
        {"&#xD800;", 0xFFFD}, // surrogates
        {"&#57343;", 0xFFFD},
        {"&#x10FFFF;", 0x10FFFF},
        {"&#x110000;", 0xFFFD},
        {"&#99999999999999999999999;", 0xFFFD}, // overflow is caught
        {"&#xFFFFFFFFFFFFFFFFFFFF41;", 0xFFFD},
        {"&#-65;", 0xFFFD},
        {"&#-0;", 0xFFFD},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(decode_entity(cases[i].in), cases[i].want) << "case " << i << ": " << cases[i].in;
    EXPECT_EQ(decode_entity(nullptr), -1);
}

TEST(Entities, DecodeEntityStaysInsideItsRange)
{
    // The ";" and digits past the given end are not looked at.
    const char* text = "&amp;";
    EXPECT_EQ(decode_entity(text, text + 4), -1);
    EXPECT_EQ(decode_entity(text, text + 5), 38);
    const char* number = "&#65;";
    EXPECT_EQ(decode_entity(number, number + 3), -1);
    const char* zero = "&a\0mp;";
    EXPECT_EQ(decode_entity(zero, zero + 6), -1);

    // Without an end the scan stops at the first ";": these buffers hold no terminating zero.
    const char named[] = {'&', 'a', 'm', 'p', ';'};
    EXPECT_EQ(decode_entity(named), 38);
    const char numeric[] = {'&', '#', 'x', '4', '1', ';'};
    EXPECT_EQ(decode_entity(numeric), 65);
}

TEST(Entities, DecodeEntities)
{
    struct Case {
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"", ""},
        {"a&lt;b", "a<b"},
        {"AT&T rocks", "ATrocks"}, // an unknown reference vanishes with its terminator
        {"&#65 x;", "Ax;"},        // numbers decode with any terminator when a ";" follows
        {"&#65 x", "x"},           // ... but not without one: the reference vanishes
        {"x & y", "x & y"},
        {"x&", "x"},
        {"x&am", "x"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&amp &lt;", "<"}, // a named reference needs ";" as its terminator
        {"&&amp;", "&&"},
        {"a&-b;", "a&-b;"},
        {"&eacute;t&eacute;", "\xC3\xA9t\xC3\xA9"},
        {"&#x20AC;", "\xE2\x82\xAC"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"&#0;", "\xEF\xBF\xBD"},
        {"&#xDC00;", "\xEF\xBF\xBD"},
        {"&#1114112;", "\xEF\xBF\xBD"},
        {"&#99999999999999999999;", "\xEF\xBF\xBD"},
        {"&#-5;", "\xEF\xBF\xBD"
                  "5;"},
        {"&a#b;x", "x"},
        {std::string("&amp;\0&lt;", 10), std::string("&\0<", 3)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string& in = cases[i].in;
        EXPECT_EQ(decode_entities(in.data(), in.data() + in.size()), cases[i].want) << "case " << i;
    }
    EXPECT_EQ(decode_entities(nullptr), "");
    EXPECT_EQ(decode_entities("a&lt;b"), "a<b");
}

TEST(Entities, DecodeEntitiesStaysInsideItsRange)
{
    // The rest of the buffer holds the ";" the references would need.
    const char* text = "&#65 x&amp;";
    EXPECT_EQ(decode_entities(text, text + 6), "x");
    EXPECT_EQ(decode_entities(text, text + 11), "Ax&");
    const char* name = "&lt;";
    EXPECT_EQ(decode_entities(name, name + 3), "");
}

TEST(Entities, ManyAmpersandsWithoutSemicolon)
{
    // Every "&x" vanishes with its terminator; with one ";" at the very end, every numeric
    // reference decodes. Both inputs are large enough to expose a search per "&".
    std::string named;
    std::string numeric;
    for (int i = 0; i < 200000; ++i) {
        named += "&x ";
        numeric += "&#66 ";
    }
    EXPECT_EQ(decode_entities(named.data(), named.data() + named.size()), "");
    numeric += ";";
    EXPECT_EQ(decode_entities(numeric.data(), numeric.data() + numeric.size()),
              std::string(200000, 'B') + ";");
}

TEST(Entities, TableOrderAndBounds)
{
    using qorhtml::kNamedEntities;
    ASSERT_EQ(kNamedEntities[qorhtml::kNamedEntityCount].name, nullptr);
    int32_t largest = 0;
    for (int i = 0; i < qorhtml::kNamedEntityCount; ++i) {
        const std::string name = kNamedEntities[i].name;
        ASSERT_LE(name.size(), static_cast<size_t>(qorhtml::kNamedEntityMaxLength)) << name;
        largest = std::max(largest, kNamedEntities[i].codePoint);
        if (i > 0) {
            ASSERT_LT(std::string(kNamedEntities[i - 1].name) + ";", name + ";") << "entry " << i;
        }
        EXPECT_EQ(decode_entity(("&" + name + ";").c_str()), kNamedEntities[i].codePoint) << name;
    }
    EXPECT_EQ(largest, 0x2AFD);
}

// Python's html.unescape is the reference for every named reference with ";" and for numeric
// references to ordinary characters; where HTML5 gives two characters only the first is kept,
// and the names beyond U+2AFD are not supported.
TEST(Entities, AgreesWithPythonUnescape)
{
    const char* script = R"PY(
import html, html.entities, sys
for name, chars in sorted(html.entities.html5.items()):
    if name.endswith(";"):
        print("&%s %d %s" % (name, ord(chars[0]), chars[0].encode("utf-8").hex()))
for n in list(range(32, 127)) + [0xA0, 0xE9, 0x2AFD, 0x20AC, 0xFFFD, 0x1F600, 0x10FFFD, 0xD800, 0xDFFF, 0x110000, 0]:
    for form in ("&#%d;", "&#x%x;", "&#X%X;"):
        ref = form % n
        char = html.unescape(ref)
        print("%s %d %s" % (ref, ord(char), char.encode("utf-8").hex()))
)PY";
    const qortest::ProcessResult python = qortest::runPython(script);
    ASSERT_EQ(python.status, 0);
    std::istringstream lines(python.out);
    std::string reference;
    int32_t first = 0;
    std::string utf8Hex;
    int checked = 0;
    int beyond = 0;
    while (lines >> reference >> first >> utf8Hex) {
        const int32_t got = decode_entity(reference.c_str());
        if (first > 0x2AFD && reference[1] != '#') {
            EXPECT_EQ(got, -1) << reference;
            EXPECT_EQ(decode_entities(reference.c_str()), "") << reference;
            ++beyond;
            continue;
        }
        EXPECT_EQ(got, first) << reference;
        EXPECT_EQ(qortest::hexBytes(decode_entities(reference.c_str())), utf8Hex) << reference;
        ++checked;
    }
    EXPECT_EQ(beyond, 138);
    EXPECT_EQ(checked, 1987 + 106 * 3);
}

} // namespace
