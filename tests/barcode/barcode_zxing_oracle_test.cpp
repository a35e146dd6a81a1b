// Every symbol of a table of inputs read back with zxing-cpp: the module bitmap
// is drawn a few pixels per module with a quiet zone around it and must decode
// to the data it was made from.
#include "barcode_test_support.h"

#include "barcode/code128.h"
#include "barcode/ean_upc.h"
#include "barcode/encode_qr.h"
#include "barcode/expand_barcodes.h"
#include "barcode/interleaved_2of5.h"
#include "common/image/mono_bitmap.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the tests compare after a read. The contents are kept as raw bytes, so NUL and values above
// 127 can be checked without any character set conversion.
struct Read {
    bool valid = false;
    std::string bytes;
    std::string symbology;
};

// Draws `scale` pixels per module with `quiet` light modules on every side; a
// one-row symbol gets bars 40 pixels high.
Read decode(const qorhtml::MonoBitmap& bitmap, ZXing::BarcodeFormat format, int scale, int quiet,
            bool rotated = false)
{
    const int rows = bitmap.height == 1 ? 40 : bitmap.height * scale;
    // The quiet zone is counted in modules and scaled with them. An EAN-13 row of 95 modules with
    // scale 3 and quiet 12 gives (95 + 24) * 3 = 357 pixels across and 40 + 72 = 112 down.
    const int width = (bitmap.width + 2 * quiet) * scale;
    const int height = rows + 2 * quiet * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 255);
    // The loops run over the symbol's pixels only and divide back to modules; the quiet zone keeps
    // its white fill. A one-row bitmap is read at row 0 throughout, since y / scale would run past
    // it: y = 39 at scale 3 would ask for row 13.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < bitmap.width * scale; ++x)
            if (bitmap.getPixel(x / scale, bitmap.height == 1 ? 0 : y / scale))
                pixels[static_cast<std::size_t>(y + quiet * scale) * width + x + quiet * scale] = 0;
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    // Off unless asked for, so a symbol that comes out turned by mistake isn't quietly accepted.
    hints.setTryRotate(rotated);
    const ZXing::Result result =
        ZXing::ReadBarcode(ZXing::ImageView(pixels.data(), width, height, ZXing::ImageFormat::Lum), hints);
    Read read;
    // The format must match as well, so a valid read as another kind of code counts as a failure.
    read.valid = result.isValid() && result.format() == format;
    read.bytes.assign(result.bytes().begin(), result.bytes().end());
    read.symbology = result.symbologyIdentifier();
    return read;
}

using DigitEncoder = bool (*)(qorhtml::MonoBitmap&, const char*);

// The EAN and UPC inputs include their check digit. For 9638507 the weights 3 and 1 from the right
// give 21 + 0 + 15 + 8 + 9 + 6 + 27 = 86, so the eighth digit is 4. Interleaved 2 of 5 codes
// digits in pairs, so an odd count gains a leading zero: 12345 reads back as 012345, which is why
// input and expected text are separate fields.
TEST(BarcodeZxingOracle, DigitCodes)
{
    struct Case {
        DigitEncoder encoder;
        ZXing::BarcodeFormat format;
        std::string data;
        std::string want;
    };
    const Case cases[] = {
        {qorhtml::encode_ean13, ZXing::BarcodeFormat::EAN13, "4006381333931", "4006381333931"},
        {qorhtml::encode_ean13, ZXing::BarcodeFormat::EAN13, "5901234123457", "5901234123457"},
        {qorhtml::encode_ean13, ZXing::BarcodeFormat::EAN13, "9780201379624", "9780201379624"},
        {qorhtml::encode_ean13, ZXing::BarcodeFormat::EAN13, "0000000000000", "0000000000000"},
        {qorhtml::encode_ean8, ZXing::BarcodeFormat::EAN8, "96385074", "96385074"},
        {qorhtml::encode_ean8, ZXing::BarcodeFormat::EAN8, "12345670", "12345670"},
        {qorhtml::encode_ean8, ZXing::BarcodeFormat::EAN8, "55123457", "55123457"},
        {qorhtml::encode_upca, ZXing::BarcodeFormat::UPCA, "036000291452", "036000291452"},
        {qorhtml::encode_upca, ZXing::BarcodeFormat::UPCA, "012345678905", "012345678905"},
        {qorhtml::encode_upca, ZXing::BarcodeFormat::UPCA, "725272730706", "725272730706"},
        {qorhtml::encode_upce, ZXing::BarcodeFormat::UPCE, "04252614", "04252614"},
        {qorhtml::encode_upce, ZXing::BarcodeFormat::UPCE, "01234565", "01234565"},
        {qorhtml::encode_upce, ZXing::BarcodeFormat::UPCE, "11234562", "11234562"},
        {qorhtml::encode_interleaved_2of5, ZXing::BarcodeFormat::ITF, "0123456789", "0123456789"},
        {qorhtml::encode_interleaved_2of5, ZXing::BarcodeFormat::ITF, "12345678901234", "12345678901234"},
        {qorhtml::encode_interleaved_2of5, ZXing::BarcodeFormat::ITF, "12345", "012345"},
        {qorhtml::encode_interleaved_2of5, ZXing::BarcodeFormat::ITF, "9876543210987654321098",
         "9876543210987654321098"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        qorhtml::MonoBitmap bitmap;
        ASSERT_TRUE(c.encoder(bitmap, c.data.c_str())) << "case " << i;
        const Read read = decode(bitmap, c.format, 3, 12);
        EXPECT_TRUE(read.valid) << "case " << i << " " << c.data;
        EXPECT_EQ(read.bytes, c.want) << "case " << i;
    }
}

// The 95 characters from the space to '~'; 127 is left out.
std::string printable()
{
    std::string text;
    for (int c = 32; c < 127; ++c)
        text += static_cast<char>(c);
    return text;
}

// Starts at 1 because encode_code128 gets a pointer without a length, so a NUL would end the data.
std::string controls()
{
    std::string text;
    for (int c = 1; c < 32; ++c)
        text += static_cast<char>(c);
    return text;
}

TEST(BarcodeZxingOracle, Code128AcrossCodeSets)
{
    struct Case {
        std::string data;
        std::string want;
        // The identifier of plain Code 128 data. Rows that leave this field out get it; the rows
        // that begin with FNC1 give "]C1" instead.
        std::string symbology = "]C0";
    };
    // In the inputs 0x80 stands for FNC1 and 0x83 for FNC4. Literals are split after such an
    // escape because a hexadecimal escape takes in every hexadecimal digit that follows, as the 0
    // of "0112" would be. With FNC4, 'A' (0x41) reads back as 0xc1, 'a' (0x61) as 0xe1 and the tab
    // (0x09) as 0x89.
    const Case cases[] = {
        {"abc", "abc"},
        {"ABC", "ABC"},
        {"Hello, World!", "Hello, World!"},
        {"1234567890", "1234567890"},
        {"123", "123"},
        // SHIFT from set B and from set A
        {"a\tb", "a\tb"},
        {"\tb\t", "\tb\t"},
        {"ab\tc\td\re", "ab\tc\td\re"},
        // set changes into and out of set C
        {"AB1234cd", "AB1234cd"},
        {"AB12345", "AB12345"},
        {"x123456789y\n12", "x123456789y\n12"},
        {printable(), printable()},
        {controls(), controls()},
        {controls() + printable() + "0123456789", controls() + printable() + "0123456789"},
        // FNC1 first marks GS1 data; elsewhere it reads as the group separator
        {"\x80"
         "0112345678901231",
         "0112345678901231", "]C1"},
        {"\x80"
         "10AB\x80"
         "2112",
         "10AB\x1d"
         "2112",
         "]C1"},
        {"ab\x80"
         "cd",
         "ab\x1d"
         "cd"},
        {"1234\x80"
         "5678",
         "1234\x1d"
         "5678"},
        // FNC4 adds 128 to the next character, in set A and in set B
        {"\x83"
         "A\x83"
         "a",
         "\xc1\xe1"},
        {"\x83\t", "\x89"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        qorhtml::MonoBitmap bitmap;
        ASSERT_TRUE(qorhtml::encode_code128(bitmap, reinterpret_cast<const unsigned char*>(c.data.c_str())))
            << "case " << i;
        const Read read = decode(bitmap, ZXing::BarcodeFormat::Code128, 2, 12);
        EXPECT_TRUE(read.valid) << "case " << i;
        EXPECT_EQ(read.bytes, c.want) << "case " << i;
        // A leading FNC1 adds no byte to the data read back, so only the identifier shows that it
        // was encoded.
        EXPECT_EQ(read.symbology, c.symbology) << "case " << i;
    }
}

std::string allBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// encode_qr takes a length, so unlike the Code 128 inputs these may hold NUL bytes. The inputs
// range from digits only to all 256 byte values, and each has to fit and read back at all four
// levels.
TEST(BarcodeZxingOracle, QrAtEveryLevel)
{
    // The strings with a NUL are built with an explicit count, since the constructor from a plain
    // literal would stop at the NUL: "nul\0inside" has 3 + 1 + 6 = 10 bytes.
    const std::string inputs[] = {
        "hello",
        "HELLO WORLD 1234567890",
        "0123456789012345678901234567890123456789",
        std::string("nul\0inside", 10),
        std::string(1, '\0'),
        allBytes(),
        std::string(1000, '\xc3'),
        "mixed 12345678901234567890 TEXT and bytes \xe9\xe8",
    };
    for (unsigned level = 0; level < 4; ++level) {
        for (std::size_t i = 0; i < std::size(inputs); ++i) {
            qorhtml::MonoBitmap bitmap;
            // A failed encode ends the whole test here, as there would be no symbol to read; the
            // checks after the read let the remaining cases run.
            ASSERT_TRUE(qorhtml::encode_qr(bitmap, reinterpret_cast<const unsigned char*>(inputs[i].data()),
                                           static_cast<unsigned>(inputs[i].size()), level))
                << "level " << level << " case " << i;
            // the bitmap carries its own 4-module quiet zone
            const Read read = decode(bitmap, ZXing::BarcodeFormat::QRCode, 3, 0);
            EXPECT_TRUE(read.valid) << "level " << level << " case " << i;
            EXPECT_EQ(read.bytes, inputs[i]) << "level " << level << " case " << i;
        }
    }
}

// Pictures made by the barcode instruction, read back from their PBM and PNG data
// URLs; the turned Code 128 is read with its bars horizontal.
TEST(BarcodeZxingOracle, InstructionPictures)
{
    // The expected text is the instruction's data after percent decoding. An escape takes exactly
    // two digits, so "%2342" becomes '#' followed by "42", and "%00" becomes a NUL, which is why
    // some expected strings carry an explicit length.
    struct Case {
        const char* instruction;
        ZXing::BarcodeFormat format;
        std::string want;
    };
    const Case cases[] = {
        {"<?barcode ean-13 4006381333931 200 60?>", ZXing::BarcodeFormat::EAN13, "4006381333931"},
        {"<?barcode inter-2/5 12345 200 60?>", ZXing::BarcodeFormat::ITF, "012345"},
        {"<?barcode code-128 Receipt%20%2342 300 60?>", ZXing::BarcodeFormat::Code128, "Receipt #42"},
        {"<?barcode code-128r ABC%09def 100 300?>", ZXing::BarcodeFormat::Code128, "ABC\tdef"},
        {"<?barcode qr-m hello 100 100?>", ZXing::BarcodeFormat::QRCode, "hello"},
        {"<?barcode qr-h a%00b%20c 100 100?>", ZXing::BarcodeFormat::QRCode, std::string("a\0b c", 5)},
        {"<?barcode aztec hello%00world 100 100?>", ZXing::BarcodeFormat::Aztec,
         std::string("hello\0world", 11)},
        {"<?barcode aztec-300 %C3%A9t%C3%A9 100 100?>", ZXing::BarcodeFormat::Aztec, "\xc3\xa9t\xc3\xa9"},
        {"<?barcode aztec-5 12345678901234567890 60 60?>", ZXing::BarcodeFormat::Aztec,
         "12345678901234567890"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const bool png : {false, true}) {
            // A fresh copy for each picture type, because expand_barcodes replaces the instruction
            // in the string it is given.
            std::string html = cases[i].instruction;
            ASSERT_TRUE(qorhtml::expand_barcodes(html, png)) << "case " << i;
            const std::vector<std::string> sources = qortest::imageSources(html);
            // One instruction must give exactly one picture; this also guards the access to
            // sources[0] below.
            ASSERT_EQ(sources.size(), 1u) << "case " << i;
            const std::optional<qorhtml::MonoBitmap> picture = qortest::decodePicture(sources[0]);
            ASSERT_TRUE(picture.has_value()) << "case " << i;
            // Only the code-128r picture should come out taller than wide. The format is tested
            // too, so that rotation is never switched on for the other kinds of code.
            const bool turned =
                picture->width < picture->height && cases[i].format == ZXing::BarcodeFormat::Code128;
            // the pictures carry no quiet zone of their own except QR's
            const Read read = decode(*picture, cases[i].format, 1, 16, turned);
            EXPECT_TRUE(read.valid) << "case " << i << " png " << png;
            EXPECT_EQ(read.bytes, cases[i].want) << "case " << i << " png " << png;
        }
    }
}

} // namespace
