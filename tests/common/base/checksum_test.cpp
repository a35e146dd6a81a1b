/*
 * Checks CRC-32 and MD5 against published values and against zlib and Python's hashlib. Both sums
 * can be built up over several calls, so the same data is fed whole and in pieces and must give
 * the same result.
 */
#include "common/base/checksum.h"

#include "common/base/oracle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace qorhtml;

namespace {

// Feeds the data in pieces of `chunk` bytes, the last one shorter. The chunk must not be 0, or the
// loop would not advance; empty data goes from MD5Init straight to MD5Final.
std::string md5Hex(const std::string& data, std::size_t chunk)
{
    MD5Context ctx;
    MD5Init(&ctx);
    for (std::size_t i = 0; i < data.size(); i += chunk)
        MD5Update(&ctx, data.data() + i, std::min(chunk, data.size() - i));
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    return qortest::hexBytes(digest, sizeof digest);
}

TEST(Crc32, CheckValueAndEdges)
{
    EXPECT_EQ(qorhtml::crc32("123456789", 9, 0), 0xCBF43926u);
    EXPECT_EQ(qorhtml::crc32("The quick brown fox jumps over the lazy dog", 43, 0), 0x414FA339u);
    // With a null pointer or a length of zero or less, the sum passed in comes back unchanged.
    EXPECT_EQ(qorhtml::crc32(nullptr, 5, 0x1234u), 0x1234u);
    EXPECT_EQ(qorhtml::crc32("abc", 0, 0x1234u), 0x1234u);
    EXPECT_EQ(qorhtml::crc32("abc", -1, 0x1234u), 0x1234u);
    // chaining over pieces gives the sum of the whole
    EXPECT_EQ(qorhtml::crc32("6789", 4, qorhtml::crc32("12345", 5, 0)), 0xCBF43926u);
}

TEST(Crc32, AgreesWithZlib)
{
    for (unsigned n = 0; n < 300; n += 7) {
        const std::string data = qortest::sampleBytes(n, n);
        // The using directive makes two functions named crc32 visible, so the calls spell out
        // which one they mean.
        const unsigned want = static_cast<unsigned>(::crc32(
            ::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(n)));
        EXPECT_EQ(qorhtml::crc32(data.data(), static_cast<int>(n), 0), want) << "length " << n;
        const unsigned half = qorhtml::crc32(data.data(), static_cast<int>(n / 2), 0);
        EXPECT_EQ(qorhtml::crc32(data.data() + n / 2, static_cast<int>(n - n / 2), half), want)
            << "length " << n;
    }
}

TEST(Md5, Rfc1321Vectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (std::size_t i = 0; i < std::size(vectors); ++i) {
        // 64 bytes is one MD5 block; single bytes make the context collect a block over many
        // calls.
        EXPECT_EQ(md5Hex(vectors[i].first, 64), vectors[i].second) << "case " << i;
        EXPECT_EQ(md5Hex(vectors[i].first, 1), vectors[i].second) << "case " << i;
        std::string upper = vectors[i].second;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(md5UpperHex(vectors[i].first), upper) << "case " << i;
    }
}

TEST(Md5, AgreesWithHashlib)
{
    std::vector<std::string> inputs;
    // Padding takes at least 9 bytes: 55 bytes of data still fit one block, 56 need a second, and
    // the same step comes again at 119 and 120.
    for (unsigned n = 50; n < 140; ++n) // every padding case around one and two blocks
        inputs.push_back(qortest::sampleBytes(n, n));
    inputs.push_back(qortest::sampleBytes(100000, 3));
    const auto want = qortest::pythonLines("import sys, hashlib\n"
                                           "for line in sys.stdin.read().splitlines():\n"
                                           "    print(hashlib.md5(bytes.fromhex(line)).hexdigest())\n",
                                           inputs);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(md5Hex(inputs[i], 1000), want[i]) << "input " << i;
        // 37 does not divide 64, so pieces straddle the block boundaries.
        EXPECT_EQ(md5Hex(inputs[i], 37), want[i]) << "input " << i;
    }
}

TEST(Md5, FinalClearsTheContext)
{
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, "abc", 3);
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    // Compares the whole context with a zeroed one, so a finished context no longer holds its
    // starting state and needs MD5Init before another use.
    const MD5Context zero{};
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
}

} // namespace
