// The one-dimensional module rows against zint's (--dump): EAN/UPC symbols of
// valid numbers covering every parity pattern, Interleaved 2 of 5 of several
// lengths, and Code 128 data for which zint chooses the same code sets.
#include "barcode_test_support.h"

#include "barcode/code128.h"
#include "barcode/ean_upc.h"
#include "barcode/interleaved_2of5.h"
#include "common/base/oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The standard modulo-10 check digit of EAN/UPC numbers (weights 3 and 1 from the right).
char checkDigit(const std::string& digits)
{
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The UPC-A number that a UPC-E number system and six digits stand for.
std::string upcaOfUpce(char system, const std::string& d)
{
    std::string a(1, system);
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        a += d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
        break;
    case '3':
        a += d.substr(0, 3) + "00000" + d.substr(3, 2);
        break;
    case '4':
        a += d.substr(0, 4) + "00000" + d[4];
        break;
    default:
        a += d.substr(0, 5) + "0000" + d[5];
    }
    return a;
}

std::string digits(std::size_t count, unsigned seed)
{
    const std::string bytes = qortest::sampleBytes(count, seed);
    std::string out;
    for (const char c : bytes)
        out += static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
    return out;
}

using DigitEncoder = bool (*)(qorhtml::MonoBitmap&, const char*);

void expectSameAsZint(DigitEncoder encoder, const std::string& zintType, const std::string& data, int width)
{
    qorhtml::MonoBitmap bitmap;
    ASSERT_TRUE(encoder(bitmap, data.c_str())) << data;
    ASSERT_EQ(bitmap.width, width) << data;
    const std::vector<std::string> zint = qortest::zintArt("-b " + zintType, data, width);
    ASSERT_EQ(zint.size(), 1u) << zintType << " " << data;
    EXPECT_EQ(qortest::bitmapArt(bitmap)[0], zint[0]) << zintType << " " << data;
}

TEST(BarcodeZintOracle, EanAndUpc)
{
    // every first digit of EAN-13 selects a parity pattern
    for (int first = 0; first < 10; ++first) {
        std::string number = std::string(1, static_cast<char>('0' + first)) + digits(11, 100 + first);
        expectSameAsZint(qorhtml::encode_ean13, "EANX", number + checkDigit(number), 95);
    }
    for (unsigned seed = 0; seed < 5; ++seed) {
        const std::string ean8 = digits(7, 200 + seed);
        expectSameAsZint(qorhtml::encode_ean8, "EANX_CHK", ean8 + checkDigit(ean8), 67);
        const std::string upca = digits(11, 300 + seed);
        expectSameAsZint(qorhtml::encode_upca, "UPCA", upca + checkDigit(upca), 95);
    }
    // UPC-E: both number systems and every check digit (each picks a parity pattern)
    for (const char system : {'0', '1'}) {
        bool seen[10] = {};
        for (unsigned seed = 0; seed < 400; ++seed) {
            const std::string six = digits(6, 400 + seed);
            const char check = checkDigit(upcaOfUpce(system, six));
            if (seen[check - '0'])
                continue;
            seen[check - '0'] = true;
            expectSameAsZint(qorhtml::encode_upce, "UPCE", std::string(1, system) + six + check, 51);
        }
        for (int d = 0; d < 10; ++d)
            EXPECT_TRUE(seen[d]) << "check digit " << d << " not covered";
    }
}

TEST(BarcodeZintOracle, Interleaved2of5)
{
    const std::string cases[] = {"00", "0123", "123", "1234567890", "9", digits(31, 7), digits(60, 8)};
    for (const std::string& data : cases) {
        const int n = static_cast<int>(data.size() + data.size() % 2);
        expectSameAsZint(qorhtml::encode_interleaved_2of5, "C25INTER", data, 9 * n + 9);
    }
}

// zint breaks ties between sets A and B towards B where this encoder takes A
// ("ABC" starts in set A here) and starts an odd run of digits after its first
// digit, so only data that leaves no such choice is compared;
// zxing-cpp reads all the others.
TEST(BarcodeZintOracle, Code128WhereTheCodeSetsAgree)
{
    const std::string cases[] = {
        "abc",   "Hello World",   "1234",  "123456789012", "abc123456def",
        "x1234", "code 128 test", "{|}~`", "lower\x7f",    "abcdefghijklmnopqrstuvwxyz0123456789",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        qorhtml::MonoBitmap bitmap;
        ASSERT_TRUE(qorhtml::encode_code128(bitmap, reinterpret_cast<const unsigned char*>(cases[i].c_str())))
            << "case " << i;
        const std::vector<std::string> zint = qortest::zintArt("-b CODE128", cases[i], bitmap.width);
        ASSERT_EQ(zint.size(), 1u) << "case " << i;
        EXPECT_EQ(qortest::bitmapArt(bitmap)[0], zint[0]) << "case " << i << " " << cases[i];
    }
}

} // namespace
