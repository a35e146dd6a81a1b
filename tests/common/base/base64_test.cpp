/*
 * Checks the base64 encoder, decoder and data URL reader against fixed tables, against Python and
 * against each other. Two helpers wrap the raw-buffer calls in strings, so that a table row can
 * state input and expected text side by side. The buffer tests bypass the encode helper, because
 * they depend on the exact size passed and on where input and output overlap. Later tests use the
 * helper's result as the expected value, so a failure in the vector test is the one to look at
 * first.
 */
#include "common/base/base64.h"

#include "common/base/oracle.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qorhtml;

namespace {

// The buffer has room for the full groups, one more group for a remainder and the closing NUL: 4
// bytes give 4 / 3 * 4 + 5 = 9, which is 8 characters and the NUL. Comparing strlen with the
// returned count shows that the text is terminated and that the count leaves the NUL out.
std::string encode(const std::string& in)
{
    std::vector<char> out(in.size() / 3 * 4 + 5);
    const int n =
        base64Encode(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    EXPECT_GE(n, 0);
    EXPECT_EQ(std::strlen(out.data()), static_cast<std::size_t>(n));
    return std::string(out.data(), n < 0 ? 0 : static_cast<std::size_t>(n));
}

// A refusal comes back as the text "<-1>", which keeps it apart from a successful decode to
// nothing, the empty string.
std::string decode(const std::string& text, int size = 256)
{
    std::vector<char> out(static_cast<std::size_t>(size));
    const int n = base64Decode(text.data(), static_cast<int>(text.size()), out.data(), size);
    return n < 0 ? "<-1>" : std::string(out.data(), static_cast<std::size_t>(n));
}

TEST(Base64, Rfc4648Vectors)
{
    // Lengths 0 to 6 take each remainder modulo 3 twice, so no padding, "==" and "=" all occur.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (std::size_t i = 0; i < std::size(vectors); ++i) {
        EXPECT_EQ(encode(vectors[i].first), vectors[i].second) << "case " << i;
        EXPECT_EQ(decode(vectors[i].second), vectors[i].first) << "case " << i;
    }
}

// The size must cover the NUL too: "abc" encodes to 4 characters and is refused with 4 bytes but
// accepted with 5. Even empty input needs one byte.
TEST(Base64, EncodeBufferSize)
{
    struct Case {
        std::string in;
        int size;
        int want;
        std::string text; // the buffer afterwards: untouched on -1
    };
    const Case cases[] = {
        {"abc", 4, -1, "xxxxxxx"}, {"abc", 5, 4, "YWJj"},    {"ab", 5, 4, "YWI="}, {"", 1, 0, ""},
        {"", 0, -1, "xxxxxxx"},    {"a", -3, -1, "xxxxxxx"}, {"a", 5, 4, "YQ=="},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The fill makes a partial write visible: after a refusal all seven x must still be there.
        char out[8] = "xxxxxxx";
        EXPECT_EQ(base64Encode(cases[i].in.data(), static_cast<int>(cases[i].in.size()), out, cases[i].size),
                  cases[i].want)
            << "case " << i;
        EXPECT_EQ(std::string(out), cases[i].text) << "case " << i;
    }
    char out[8];
    EXPECT_EQ(base64Encode("abc", -5, out, 8), 0); // a negative length encodes nothing
    EXPECT_STREQ(out, "");
}

// Output grows faster than input is used up: writing the first 4 characters at the front would
// destroy the fourth input byte before it is read. The encoder has to cope with this when both
// pointers are equal.
TEST(Base64, EncodesInPlace)
{
    for (std::size_t n = 0; n < 40; ++n) {
        const std::string data = qortest::sampleBytes(n, unsigned(n));
        // Exactly the encoded length plus the NUL, so 4 bytes get 6 / 3 * 4 + 1 = 9 and there is
        // no slack to hide an overrun.
        std::vector<char> buffer((n + 2) / 3 * 4 + 1, '\0');
        std::memcpy(buffer.data(), data.data(), n);
        const int written = base64Encode(buffer.data(), int(n), buffer.data(), int(buffer.size()));
        EXPECT_EQ(std::string(buffer.data()), encode(data)) << "length " << n;
        EXPECT_EQ(written, int(buffer.size()) - 1) << "length " << n;
    }
}

// Input anywhere inside a roomier buffer, its end included, encodes as from outside.
TEST(Base64, EncodesFromAnyOffsetInTheBuffer)
{
    for (std::size_t n = 1; n < 20; ++n) {
        const std::string data = qortest::sampleBytes(n, unsigned(n) + 50);
        // Two bytes more than needed, hence the expected count of size - 3. For n = 1 the size is
        // 7 and the input byte is tried at offsets 0 to 6, so it lies before, under and behind the
        // characters being written.
        const std::size_t size = (n + 2) / 3 * 4 + 3;
        for (std::size_t offset = 0; offset + n <= size; ++offset) {
            std::vector<char> buffer(size, '#');
            std::memcpy(buffer.data() + offset, data.data(), n);
            EXPECT_EQ(base64Encode(buffer.data() + offset, int(n), buffer.data(), int(size)), int(size) - 3)
                << "length " << n << " offset " << offset;
            EXPECT_EQ(std::string(buffer.data()), encode(data)) << "length " << n << " offset " << offset;
        }
    }
}

TEST(Base64, DecodeCases)
{
    struct Case {
        std::string text;
        int size;
        std::string want;
    };
    // Characters outside the alphabet are skipped, and a lone "Y" carries six bits, too few for a
    // byte. The size counts decoded bytes with no room for a NUL: 3 is enough for "abc".
    const Case cases[] = {
        {"YW Jj\n", 256, "abc"}, {"YWI=", 256, "ab"},   {"Y", 256, ""},
        {"", 256, ""},           {"YWJj", 2, "<-1>"},   // a group that does not fit
        {"YWJj", 3, "abc"},      {"YWI=", 1, "<-1>"},   // two final bytes that do not fit
        {"YQ==", 0, "<-1>"},     {"Y=W=J=j", 3, "abc"}, // "=" is skipped wherever it stands
        {"*!YWJj", 3, "abc"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(decode(cases[i].text, cases[i].size), cases[i].want) << "case " << i;
    char out[4];
    EXPECT_EQ(base64Decode("YWJj", -1, out, 4), 3); // negative length: up to the NUL
    EXPECT_EQ(base64Decode(nullptr, 4, out, 4), 0);
}

TEST(Base64, AgreesWithPython)
{
    // Inputs travel to Python as hex lines, so newlines and zero bytes in the samples cannot break
    // the line protocol.
    std::vector<std::string> inputs;
    for (unsigned n = 0; n < 70; ++n)
        inputs.push_back(qortest::sampleBytes(n, n + 100));
    inputs.push_back(qortest::sampleBytes(5000, 7));
    const auto want = qortest::pythonLines("import sys, base64\n"
                                           "for line in sys.stdin.read().splitlines():\n"
                                           "    print(base64.b64encode(bytes.fromhex(line)).decode())\n",
                                           inputs);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(encode(inputs[i]), want[i]) << "input " << i;
        // The buffer is exactly as large as the decoded data, so a decoder that wanted a spare
        // byte would fail here.
        EXPECT_EQ(decode(want[i], int(inputs[i].size())), inputs[i]) << "input " << i;
    }
}

TEST(DecodeDataURL, Cases)
{
    struct Case {
        std::string text;
        bool ok;
        std::string want;
    };
    // In the row with two commas the data is "b,YWJj". The second comma is skipped, "bYWJ" decodes
    // to the bytes 6D 85 89, and the last "j" is left over without completing a byte.
    const Case cases[] = {
        {"data:image/png;base64", false, ""}, // no comma
        {"data:,YWJj", true, "abc"},          // base64 without a ";base64" marker
        {"data:;base64,YWJj", true, "abc"},
        {"data:image/png;base64,YW\nJj", true, "abc"},
        {"data:text/plain;BASE64,YWI=", true, "ab"},
        {"data:text/plain,YWI=", true, "ab"},             // the media type is not read
        {"data:text/plain,a%20b%2C", true, "km\x1b\xd8"}, // nor percent escapes: base64 of a20b2C
        {"data:;base64x,YWJj", true, "abc"},              // nor the marker
        {"data:a,b,YWJj", true, "m\x85\x89"},             // the first comma ends the header
        {"data:text/plain;charset=utf-8,", false, ""},
        {"data:;base64,Y", false, ""}, // one character decodes to nothing
        {"data:;base64,", false, ""},
        {"data:,==", false, ""}, // only padding
        {"YWJj", true, "abc"},   // bare base64
        {"", false, ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Old content must not survive: success replaces it, and the failing rows expect an empty
        // vector.
        std::vector<unsigned char> out = {1, 2, 3};
        EXPECT_EQ(decodeDataURL(out, cases[i].text), cases[i].ok) << "case " << i;
        EXPECT_EQ(std::string(out.begin(), out.end()), cases[i].want) << "case " << i;
        // The C string overload has to give the same verdict as the std::string one.
        std::vector<unsigned char> viaPointer;
        EXPECT_EQ(decodeDataURL(viaPointer, cases[i].text.c_str()), cases[i].ok) << "case " << i;
    }
    std::vector<unsigned char> out = {1};
    EXPECT_FALSE(decodeDataURL(out, static_cast<const char*>(nullptr)));
    EXPECT_TRUE(out.empty());
}

} // namespace
