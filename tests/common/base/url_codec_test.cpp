/*
 * Checks percent-decoding and the two encoders, first against fixed cases and then against
 * Python's urllib as an independent reference. The decoder is lenient in the way scanf is, so its
 * odd results on malformed input are fixed by hand-written rows. The comparison with Python
 * decodes only what encodeURIComponent produced, where both sides must agree on every byte.
 */
#include "common/base/encoding.h"

#include "common/base/oracle.h"

#include <gtest/gtest.h>

using namespace qorhtml;

namespace {

struct Case {
    std::string in;
    std::string want;
};

// After "%" up to two bytes are consumed, whether or not they form a number: "%4G" gives byte 4
// and loses the "G", and "%-1" gives -1, which is 0xFF as a byte. In the last row the zero byte
// and the "4" are consumed, leaving "1"; its literal is split because \041 would be one octal
// escape.
TEST(PercentDecode, Cases)
{
    const Case cases[] = {
        {"%41%4", std::string("A\x04", 2)},
        {"%zz1", "1"}, // no hexadecimal digit: "%" and two bytes vanish
        {"a+b", "a+b"},
        {"%414243", "A4243"}, // never more than two bytes after "%"
        {"%", ""},
        {"x%", "x"},
        {"%4", "\x04"},
        {"%a", "\x0a"},
        {"%4G", "\x04"}, // scanning stops at the first other byte
        {"% 5", "\x05"}, // scanf skips leading blanks
        {"%-1", "\xFF"}, // and takes a sign
        {"%7e%7E", "~~"},
        {"100%25", "100%"},
        {std::string("%\0"
                     "41",
                     4),
         "1"}, // a zero byte ends the number
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(percentDecode(cases[i].in), cases[i].want) << "case " << i;
}

TEST(EncodeURI, Cases)
{
    EXPECT_EQ(encodeURIComponent("a b/c"), "a%20b%2Fc");
    EXPECT_EQ(encodeURI("a b/c#d"), "a%20b/c%23d");
    // encodeURI leaves "%" alone, so its output cannot in general be decoded back; the round trip
    // below uses encodeURIComponent.
    EXPECT_EQ(encodeURI("%@"), "%%40");
    EXPECT_EQ(encodeURIComponent(std::string("\0\xff", 2)), "%00%FF");
    std::string out = "stale";
    encodeURI(out, "x y");
    EXPECT_EQ(out, "x%20y");
}

// Python's urllib.parse.quote keeps letters, digits and "_.-~" plus its safe set.
TEST(PercentCoding, AgreesWithUrllib)
{
    std::vector<std::string> inputs = {"", "a b/c#d", "!$%&'()*+,-./:;=?[\\]^`{|}~_@\"<>",
                                       "caf\xC3\xA9 \xE2\x82\xAC"};
    // Lengths run from 0 to 273 bytes in steps of 7.
    for (unsigned seed = 0; seed < 40; ++seed)
        inputs.push_back(qortest::sampleBytes(seed * 7, seed));
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    inputs.push_back(all);

    const auto component =
        qortest::pythonLines("import sys, urllib.parse\n"
                             "for line in sys.stdin.read().splitlines():\n"
                             "    print(urllib.parse.quote(bytes.fromhex(line), safe=\"!'()*\"))\n",
                             inputs);
    // The four backslashes become two in the script and one in Python's safe set. "#", "@", the
    // double quote and the angle brackets are absent, so they must be encoded.
    const auto uri = qortest::pythonLines(
        "import sys, urllib.parse\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    print(urllib.parse.quote(bytes.fromhex(line), safe=\"!$%&'()*+,/:;=?[\\\\]^`{|}~\"))\n",
        inputs);
    std::vector<std::string> encoded;
    for (const std::string& in : inputs)
        encoded.push_back(encodeURIComponent(in));
    // Fed the encoded texts, not the inputs. The result is printed as hex because decoded bytes
    // may include line feeds, which would break the one-line-per-input rule.
    const auto unquoted =
        qortest::pythonLines("import sys, urllib.parse\n"
                             "for line in sys.stdin.read().splitlines():\n"
                             "    print(urllib.parse.unquote_to_bytes(bytes.fromhex(line)).hex())\n",
                             encoded);
    // Indexing is in range even if a script failed, since pythonLines resizes its result to the
    // number of inputs.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(encodeURIComponent(inputs[i]), component[i]) << "input " << i;
        EXPECT_EQ(encodeURI(inputs[i]), uri[i]) << "input " << i;
        EXPECT_EQ(percentDecode(encoded[i]), inputs[i]) << "input " << i;
        EXPECT_EQ(qortest::hexBytes(percentDecode(encoded[i])), unquoted[i]) << "input " << i;
    }
}

} // namespace
