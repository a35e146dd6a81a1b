// Barcode instructions become <img> elements with PBM or PNG data URLs: the sizes
// of the scaling rules, the pictures read back, and instructions that vanish.
#include "barcode_test_support.h"

#include "barcode/code128.h"
#include "barcode/ean_upc.h"
#include "barcode/encode_qr.h"
#include "barcode/expand_barcodes.h"
#include "common/base/base64.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Expands `html` and returns the one picture it must then hold.
std::optional<qorhtml::MonoBitmap> expandOne(const std::string& instruction, bool png)
{
    std::string html = instruction;
    EXPECT_TRUE(qorhtml::expand_barcodes(html, png)) << instruction;
    const std::vector<std::string> sources = qortest::imageSources(html);
    EXPECT_EQ(sources.size(), 1u) << instruction;
    if (sources.size() != 1)
        return std::nullopt;
    return qortest::decodePicture(sources[0]);
}

std::vector<std::string> symbolArt(bool (*encoder)(qorhtml::MonoBitmap&, const char*), const char* data)
{
    qorhtml::MonoBitmap bitmap;
    EXPECT_TRUE(encoder(bitmap, data));
    return qortest::bitmapArt(bitmap);
}

TEST(ExpandBarcodes, SizesOfTheScalingRules)
{
    struct Case {
        const char* instruction;
        int width;
        int height;
    };
    const Case cases[] = {
        // one-dimensional: modules width / 95 wide, bars as high as asked
        {"<?barcode ean-13 4006381333931 200 60?>", 190, 60},
        {"<?barcode ean-13 4006381333931 50 60?>", 95, 60},
        {"<?barcode ean-13 4006381333931 95 1?>", 95, 1},
        {"<?barcode upc-e 01234565 4096 4096?>", 4080, 4096},
        // two-dimensional: square modules by the smaller factor, the symbol alone
        // when the width is too small for it
        {"<?barcode qr-m hello 100 100?>", 87, 87},
        {"<?barcode qr-m hello 100 40?>", 29, 29},
        {"<?barcode qr-m hello 20 100?>", 29, 29},
        {"<?barcode qr-m hello 300 100?>", 87, 87},
        {"<?barcode qr-m hello 58 59?>", 58, 58},
        // turned Code 128: a column of 68 + 20 modules, bars as long as the width
        {"<?barcode code-128r ABC 100 300?>", 100, 264},
        {"<?barcode code-128r ABC 5 50?>", 5, 88},
        {"<?barcode aztec hello 100 100?>", 90, 90},
        {"<?barcode aztec hello 10 100?>", 15, 15},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const bool png : {false, true}) {
            const std::optional<qorhtml::MonoBitmap> picture = expandOne(cases[i].instruction, png);
            ASSERT_TRUE(picture.has_value()) << "case " << i << " png " << png;
            EXPECT_EQ(picture->width, cases[i].width) << "case " << i << " png " << png;
            EXPECT_EQ(picture->height, cases[i].height) << "case " << i << " png " << png;
        }
    }
}

// The largest size allowed on both sides.
TEST(ExpandBarcodes, LargestSize)
{
    const std::optional<qorhtml::MonoBitmap> picture =
        expandOne("<?barcode upc-e 01234565 8192 8192?>", false);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 8160);
    EXPECT_EQ(picture->height, 8192);
}

// One page holds at most four pictures of the largest size: a fifth is dropped, while a small
// picture after it still fits in what the budget has left.
TEST(ExpandBarcodes, PagePixelBudget)
{
    std::string html;
    for (int i = 0; i < 5; ++i)
        html += "<?barcode upc-e 01234565 8192 8192?>";
    html += "<?barcode ean-8 96385074 67 10?>";
    ASSERT_TRUE(qorhtml::expand_barcodes(html, false));
    const std::vector<std::string> sources = qortest::imageSources(html);
    ASSERT_EQ(sources.size(), 5u);
    const std::optional<qorhtml::MonoBitmap> last = qortest::decodePicture(sources[4]);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->height, 10);
}

// The size a PBM data URL announces, read from its header alone: "WxH".
std::string pbmSize(const std::string& source)
{
    const std::string prefix = "data:image/x-portable-bitmap;base64,";
    if (source.compare(0, prefix.size(), prefix) != 0)
        return "not a PBM";
    char header[24] = {};
    qorhtml::base64Decode(source.data() + prefix.size(), 32, header, sizeof header - 1);
    int width = 0, height = 0;
    if (std::sscanf(header, "P4\n%d %d", &width, &height) != 2)
        return "bad header";
    return std::to_string(width) + "x" + std::to_string(height);
}

// Past the budget an instruction is dropped before its symbol is encoded; the pictures that come
// out are the ones the budget allows one after another, whatever their kind: four of the largest
// size and then only what still fits, or every picture of an ordinary page.
TEST(ExpandBarcodes, BudgetDropsBeforeEncoding)
{
    // a maximal QR code (version 40, level L: 2953 bytes) at the largest size
    const std::string maximalQr = "<?barcode qr-l " + std::string(2953, 'A') + " 8192 8192?>";
    struct Case {
        std::string page;
        std::vector<std::string> want; // the sizes of the pictures kept
    };
    std::vector<Case> cases(2);
    for (int i = 0; i < 1000; ++i)
        cases[0].page += maximalQr;
    // what the four large ones leave still takes a small one of each kind, in order
    cases[0].page += "<?barcode qr-m hello 100 100?><?barcode aztec hello 8192 8192?>"
                     "<?barcode code-128r ABC 100 300?><?barcode ean-8 96385074 67 10?>";
    cases[0].want = {"8164x8164", "8164x8164", "8164x8164", "8164x8164", "87x87", "100x264", "67x10"};
    for (int i = 0; i < 10; ++i)
        cases[1].page += "<p>" + std::to_string(i) + "</p><?barcode qr-m hello 100 100?>";
    cases[1].want.assign(10, "87x87");
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string html = cases[i].page;
        ASSERT_TRUE(qorhtml::expand_barcodes(html, false)) << "case " << i;
        std::vector<std::string> got;
        for (const std::string& source : qortest::imageSources(html))
            got.push_back(pbmSize(source));
        EXPECT_EQ(got, cases[i].want) << "case " << i;
    }
}

// The pictures hold the encoders' symbols, scaled by pixel replication; PBM and
// PNG carry the same bitmap.
TEST(ExpandBarcodes, PicturesReadBack)
{
    const std::vector<std::string> ean = symbolArt(qorhtml::encode_ean13, "4006381333931");
    for (const bool png : {false, true}) {
        const std::optional<qorhtml::MonoBitmap> picture =
            expandOne("<?barcode ean-13 4006381333931 200 3?>", png);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(qortest::bitmapArt(*picture), qortest::scaleArt(ean, 2, 3)) << "png " << png;

        qorhtml::MonoBitmap qr;
        ASSERT_TRUE(qorhtml::encode_qr(qr, reinterpret_cast<const unsigned char*>("hello"), 5, 1));
        const std::optional<qorhtml::MonoBitmap> square = expandOne("<?barcode qr-m hello 100 100?>", png);
        ASSERT_TRUE(square.has_value());
        EXPECT_EQ(qortest::bitmapArt(*square), qortest::scaleArt(qortest::bitmapArt(qr), 3, 3))
            << "png " << png;
    }
}

// code-128r: bars across, the start of the code on top, 10 clear modules above and below.
TEST(ExpandBarcodes, TurnedCode128)
{
    qorhtml::MonoBitmap symbol;
    ASSERT_TRUE(qorhtml::encode_code128(symbol, reinterpret_cast<const unsigned char*>("ABC")));
    const std::string modules = qortest::bitmapArt(symbol)[0];
    ASSERT_EQ(modules.size(), 68u);
    const std::optional<qorhtml::MonoBitmap> picture = expandOne("<?barcode code-128r ABC 4 264?>", false);
    ASSERT_TRUE(picture.has_value());
    std::vector<std::string> want;
    for (const char module : std::string(10, '.') + modules + std::string(10, '.'))
        want.insert(want.end(), 3, std::string(4, module));
    EXPECT_EQ(qortest::bitmapArt(*picture), want);
}

TEST(ExpandBarcodes, DataIsPercentDecoded)
{
    // a NUL ends the data of the one-dimensional codes
    const std::optional<qorhtml::MonoBitmap> cut = expandOne("<?barcode code-128 ab%00cd 1 1?>", false);
    qorhtml::MonoBitmap ab;
    ASSERT_TRUE(qorhtml::encode_code128(ab, reinterpret_cast<const unsigned char*>("ab")));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(qortest::bitmapArt(*cut), qortest::bitmapArt(ab));
    // %20 is a blank, %80 FNC1
    struct Case {
        const char* instruction;
        std::string data;
        unsigned level;
    };
    const Case cases[] = {
        {"<?barcode qr-h a%20b%3F%3E 1 1?>", "a b?>", 3},
        {"<?barcode qr-l a%00b 1 1?>", std::string("a\0b", 3), 0},
        {"<?barcode qr-q %ff%FE 1 1?>", "\xff\xfe", 2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::optional<qorhtml::MonoBitmap> picture = expandOne(cases[i].instruction, false);
        qorhtml::MonoBitmap want;
        ASSERT_TRUE(qorhtml::encode_qr(want, reinterpret_cast<const unsigned char*>(cases[i].data.data()),
                                       static_cast<unsigned>(cases[i].data.size()), cases[i].level));
        ASSERT_TRUE(picture.has_value()) << "case " << i;
        EXPECT_EQ(qortest::bitmapArt(*picture), qortest::bitmapArt(want)) << "case " << i;
    }
    qorhtml::MonoBitmap fnc1;
    ASSERT_TRUE(qorhtml::encode_code128(fnc1, reinterpret_cast<const unsigned char*>("\x80"
                                                                                     "12")));
    const std::optional<qorhtml::MonoBitmap> gs1 = expandOne("<?barcode code-128 %8012 1 1?>", false);
    ASSERT_TRUE(gs1.has_value());
    EXPECT_EQ(qortest::bitmapArt(*gs1), qortest::bitmapArt(fnc1));
}

TEST(ExpandBarcodes, InvalidInstructionsVanish)
{
    const char* const cases[] = {
        "<?barcode ean-13 123 100 50?>",         // wrong length
        "<?barcode qr-m a b?>",                  // three fields
        "<?barcode foo 1 1 1?>",                 // unknown type
        "<?barcode EAN-13 4006381333931 1 1?>",  // types are case-sensitive
        "<?barcodevar ean-13 code 100 50?>",     // five fields after "<?barcode"
        "<?barcode?>",                           // no fields
        "<?barcode ean-13 4006381333931 0 50?>", // no width
        "<?barcode ean-13 4006381333931 100 -1?>",
        "<?barcode ean-13 4006381333931 abc 50?>",
        "<?barcode ean-13 4006381333931 8193 50?>", // above the size limit
        "<?barcode ean-13 4006381333931 50 8193?>",
        "<?barcode qr-m hello 99999999999999999999 100?>",
        "<?barcode qr-m hello 2147483648 2147483648?>",
        "<?barcode code-128 a%C8 100 50?>",    // byte above 131
        "<?barcode upc-e 21234565 100 50?>",   // number system 2
        "<?barcode inter-2/5 12a4 100 50?>",   // not a digit
        "<?barcode qr-m % 100 100?>",          // empty data
        "<?barcode aztec-100 hello 100 100?>", // 100 percent
        "<?barcode aztec-255 hello 100 100?>",
        "<?barcode aztec-1000000000000 hello 100 100?>", // saturates to a low byte of 255
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const bool png : {false, true}) {
            std::string html = std::string("<p>a") + cases[i] + "b</p>";
            EXPECT_TRUE(qorhtml::expand_barcodes(html, png)) << "case " << i;
            EXPECT_EQ(html, "<p>ab</p>") << "case " << i;
        }
    }
}

TEST(ExpandBarcodes, AztecPercentage)
{
    // only the low byte counts: 300 is 44; a bare "aztec-" converts to 0
    const char* const cases[] = {
        "<?barcode aztec-300 hello 1 1?>", "<?barcode aztec-44 hello 1 1?>", "<?barcode aztec-0 hello 1 1?>",
        "<?barcode aztec- hello 1 1?>",    "<?barcode aztec-99 hello 1 1?>",
    };
    std::vector<std::vector<std::string>> art;
    for (const char* instruction : cases) {
        const std::optional<qorhtml::MonoBitmap> picture = expandOne(instruction, false);
        ASSERT_TRUE(picture.has_value()) << instruction;
        art.push_back(qortest::bitmapArt(*picture));
    }
    EXPECT_EQ(art[0], art[1]);
    EXPECT_EQ(art[2], art[3]);
    EXPECT_NE(art[1], art[4]);
}

TEST(ExpandBarcodes, UnterminatedInstruction)
{
    struct Case {
        std::string html;
        std::string prefix; // expected text before the unterminated instruction
    };
    const std::string tail = "<?barcode code-128 abc 100 50";
    std::string html = "x" + tail;
    EXPECT_FALSE(qorhtml::expand_barcodes(html, false));
    EXPECT_EQ(html, "x" + tail);

    // instructions before it are replaced, it and the text after it stay
    html = "<?barcode qr-m hello 1 1?><?barcode foo?>-" + tail + "?";
    EXPECT_FALSE(qorhtml::expand_barcodes(html, false));
    const std::size_t end = html.find("'>");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(html.substr(0, 45), "<img src='data:image/x-portable-bitmap;base64");
    EXPECT_EQ(html.substr(end + 2), "-" + tail + "?");

    // the end is the first "?>" after "<?barcode", whatever stands before it
    html = "<?barcode<?>";
    EXPECT_TRUE(qorhtml::expand_barcodes(html, false));
    EXPECT_EQ(html, "");
}

TEST(ExpandBarcodes, TextWithoutInstructionsIsUnchanged)
{
    const std::string cases[] = {"", "plain", "<?barcod ean-13 1 1 1?>", "<?BARCODE x?>", "?>", "<?barcod"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string html = cases[i];
        EXPECT_TRUE(qorhtml::expand_barcodes(html, true)) << "case " << i;
        EXPECT_EQ(html, cases[i]) << "case " << i;
    }
}

// A removed instruction does not join the text around it into a new one.
TEST(ExpandBarcodes, SearchGoesOnAfterTheInstruction)
{
    std::string html = "<?bar<?barcode x?>code ean-8 96385074 1 1?>";
    EXPECT_TRUE(qorhtml::expand_barcodes(html, false));
    EXPECT_EQ(html, "<?barcode ean-8 96385074 1 1?>");
    html = "<?barcode ean-8 96385074 1 1?><?barcode ean-8 96385074 1 1?>";
    EXPECT_TRUE(qorhtml::expand_barcodes(html, false));
    EXPECT_EQ(qortest::imageSources(html).size(), 2u);
}

// Many instructions and long data stay linear: these sizes would not finish if
// every instruction rewrote the whole text or every code set choice rescanned.
TEST(ExpandBarcodes, ManyInstructionsAndLongData)
{
    std::string html;
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        html += "<p><?barcode ean-8 96385074 1 1?><?barcode foo 1 1 1?>";
    ASSERT_TRUE(qorhtml::expand_barcodes(html, false));
    EXPECT_EQ(qortest::imageSources(html).size(), static_cast<std::size_t>(count));

    const std::string longData[] = {
        "<?barcode inter-2/5 " + std::string(4000000, '1') + " 1 1?>",
        "<?barcode code-128 " + std::string(4000000, '1') + " 1 1?>",
        "<?barcode code-128 a" + std::string(4000000, '9') + " 1 1?>",
        "<?barcode qr-l " + std::string(4000000, 'x') + " 1 1?>",
        "<?barcode aztec " + std::string(4000000, 'x') + " 1 1?>",
        "<?barcode qr-l " + std::string(4000000, '%') + " 1 1?>",
        "<?barcode " + std::string(4000000, ' ') + "?>",
    };
    for (std::size_t i = 0; i < std::size(longData); ++i) {
        std::string text = longData[i];
        EXPECT_TRUE(qorhtml::expand_barcodes(text, false)) << "case " << i;
        EXPECT_EQ(text, "") << "case " << i;
    }
}

// Pillow reads both kinds of data URL as the same 1-bit picture.
TEST(ExpandBarcodes, PillowReadsThePictures)
{
    std::string pbm = "<?barcode qr-q pillow 70 70?>";
    std::string png = pbm;
    ASSERT_TRUE(qorhtml::expand_barcodes(pbm, false));
    ASSERT_TRUE(qorhtml::expand_barcodes(png, true));
    const std::string script = R"(
import base64, io, sys
from PIL import Image
for line in sys.stdin.read().split():
    data = base64.b64decode(line.split(',', 1)[1])
    image = Image.open(io.BytesIO(data))
    image.load()
    grey = image.convert('L')
    rows = []
    for y in range(grey.height):
        rows.append(''.join('#' if grey.getpixel((x, y)) < 128 else '.' for x in range(grey.width)))
    print(image.format, image.mode, grey.width, grey.height, '/'.join(rows))
)";
    const qortest::ProcessResult result = qortest::runPython(
        script, qortest::imageSources(pbm)[0] + "\n" + qortest::imageSources(png)[0] + "\n");
    ASSERT_EQ(result.status, 0);
    const std::size_t newline = result.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string pbmLine = result.out.substr(0, newline);
    const std::string pngLine = result.out.substr(newline + 1);
    EXPECT_EQ(pbmLine.substr(0, 15), "PPM 1 58 58 ...");
    EXPECT_EQ(pngLine.substr(0, 15), "PNG 1 58 58 ...");
    EXPECT_EQ(pbmLine.substr(12), pngLine.substr(12, pngLine.size() - 13));
    std::string mine;
    for (const std::string& row : qortest::bitmapArt(*qortest::decodePicture(qortest::imageSources(pbm)[0])))
        mine += (mine.empty() ? "" : "/") + row;
    EXPECT_EQ(pbmLine.substr(12), mine);
}

} // namespace
