/*
 * Checks PNG reading and writing in both directions. For reading, small helpers assemble files
 * chunk by chunk, so a header, length or checksum can be made wrong on purpose, and the decoder
 * and the check without output must give the same verdict. For writing, bitmaps and colour
 * pictures are encoded, examined by the external programs pngcheck and Pillow, and then decoded
 * again with the project's own reader. The writing tests therefore need both tools installed, and
 * they pass the files through a temporary directory.
 */
#include "common/image/mono_bitmap.h"
#include "common/image/png_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

using qorhtml::matrix;
using qorhtml::RGBA;

namespace {

// PNG stores integers with the most significant byte first: 0x01020304 becomes 01 02 03 04.
void be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(v >> shift);
}

// A chunk whose length field says `declared` (the real data length by default).
std::string chunk(const std::string& tag, const std::string& data, int64_t declared = -1)
{
    std::string out;
    // A negative value stands for the real length. The parameter has 64 bits so that claims up to
    // 0xFFFFFFFF remain distinct from that default.
    be32(out, declared < 0 ? uint32_t(data.size()) : uint32_t(declared));
    const std::string body = tag + data;
    out += body;
    // The checksum covers the tag and the data but not the length field, so a false length leaves
    // it unchanged.
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return out;
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// The header data is 13 bytes. The three zeros at the end select deflate, the standard filter set
// and no interlacing.
std::string ihdr(uint32_t w, uint32_t h, int depth, int colourType)
{
    std::string d;
    be32(d, w);
    be32(d, h);
    d += static_cast<char>(depth);
    d += static_cast<char>(colourType);
    d += std::string(3, '\0');
    return chunk("IHDR", d);
}

std::string idat(const std::string& raw)
{
    // compressBound gives the largest size the output can need; compress then stores the real size
    // in the same variable, and the string is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    out.resize(size);
    return chunk("IDAT", out);
}

// An 8-bit RGB image of w x h pixels, every pixel (10, 20, 30).
std::string rgbPNG(uint32_t w, uint32_t h, const std::string& extraChunks = "")
{
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        // Each row starts with a filter byte, and 0 means the bytes follow unfiltered. A 3 x 2
        // image is thus 2 * (1 + 9) = 20 bytes before compression.
        raw += '\0';
        for (uint32_t x = 0; x < w; ++x)
            raw += "\x0a\x14\x1e";
    }
    // Colour type 2 is RGB without alpha. The extra chunks sit between the header and the pixel
    // data, so a reader must get past them to reach the image.
    return kSignature + ihdr(w, h, 8, 2) + extraChunks + idat(raw) + chunk("IEND", "");
}

bool decode(const std::string& data, matrix<RGBA>& image)
{
    return qorhtml::readPNG(image, data.data(), uint32_t(data.size()));
}

// The check that reads the same data through without keeping it agrees with the decoder.
bool check(const std::string& data)
{
    return qorhtml::checkPNG(data.data(), uint32_t(data.size()));
}

TEST(ReadPNG, SmallImageAndStarts)
{
    // Starts with another size, so the test also shows that reading replaces the dimensions.
    matrix<RGBA> image(4, 4);
    ASSERT_TRUE(decode(rgbPNG(3, 2), image));
    EXPECT_TRUE(check(rgbPNG(3, 2)));
    ASSERT_EQ(image.width(), 3u);
    ASSERT_EQ(image.height(), 2u);
    EXPECT_EQ(image.at(2, 1), (RGBA{10, 20, 30, 255}));

    struct Case {
        const char* what;
        std::string data;
    };
    // The file without IEND loses its last 12 bytes, which are the length, tag and checksum of
    // that empty chunk. Depth 3 is not a PNG bit depth. The short image would need 4 * (1 + 12) =
    // 52 bytes for its 4 x 4 RGB pixels and unpacks to 5.
    const Case cases[] = {
        {"7 bytes", kSignature.substr(0, 7)},
        {"signature only", kSignature},
        {"wrong signature", "\x89PNG\r\n\x1a\x0b" + rgbPNG(1, 1).substr(8)},
        {"no IEND", rgbPNG(1, 1).substr(0, rgbPNG(1, 1).size() - 12)},
        {"bad IHDR CRC",
         [] {
             std::string s = rgbPNG(1, 1);
             // Byte 29 is the first of the header's checksum: 8 for the signature, 4 for the
             // length, 4 for the tag and 13 for the data come before it.
             s[29] ^= 1;
             return s;
         }()},
        {"zero width", kSignature + ihdr(0, 1, 8, 2) + idat(std::string(1, '\0')) + chunk("IEND", "")},
        {"depth 3", kSignature + ihdr(1, 1, 3, 0) + idat(std::string(2, '\0')) + chunk("IEND", "")},
        {"IDAT too short", kSignature + ihdr(4, 4, 8, 2) + idat(std::string(5, '\0')) + chunk("IEND", "")},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Gives the image contents before the call, since a failed read has to leave it empty, as
        // the last check of this test expects.
        image = matrix<RGBA>(2, 2);
        EXPECT_FALSE(decode(cases[i].data, image)) << "case " << i << ": " << cases[i].what;
        EXPECT_FALSE(check(cases[i].data)) << "case " << i << ": " << cases[i].what;
    }
    EXPECT_FALSE(qorhtml::readPNG(image, nullptr, 100));
    EXPECT_FALSE(qorhtml::readPNG(image, "no-such-file.png"));
    EXPECT_FALSE(qorhtml::checkPNG(nullptr, 100));
    EXPECT_FALSE(qorhtml::checkPNG("no-such-file.png"));
    EXPECT_TRUE(image.empty());
}

// Sizes and lengths claimed by the header are checked before anything of that
// size is allocated.
TEST(ReadPNG, HugeClaimsFail)
{
    struct Case {
        const char* what;
        std::string data;
        bool ok;
    };
    const std::string head = kSignature + ihdr(1, 1, 8, 2);
    // The header of 100000 x 100000 pixels would take 40 GB at four bytes a pixel. The oversized
    // chunks declare 0x7FFFFFF0 bytes but carry a handful, and 0xFFFFFFF0 is above the limit of
    // 2^31 - 1 that PNG sets for a length. The accepted iCCP chunk holds no usable profile, yet
    // the image must still decode. A width of 20000 is fine when the picture has a single row.
    const Case cases[] = {
        {"1e5 x 1e5 pixels",
         kSignature + ihdr(100000, 100000, 8, 6) + idat(std::string(64, '\0')) + chunk("IEND", ""), false},
        {"4097 x 4097 pixels",
         kSignature + ihdr(4097, 4097, 8, 2) + idat(std::string(64, '\0')) + chunk("IEND", ""), false},
        {"2 GB text chunk", head + chunk("tEXt", "Comment\0abc", 0x7FFFFFF0), false},
        {"2 GB iCCP chunk", head + chunk("iCCP", "x\0\0abc", 0x7FFFFFF0), false},
        {"2 GB unknown chunk", head + chunk("prVt", "abc", 0x7FFFFFF0), false},
        {"2 GB palette", kSignature + ihdr(1, 1, 8, 3) + chunk("PLTE", "abc", 0x7FFFFFF0), false},
        {"length beyond 2^31", head + chunk("tEXt", "abc", 0xFFFFFFF0), false},
        // chunks the reader does not need are skipped
        {"text, iCCP and unknown chunks",
         rgbPNG(2, 2,
                chunk("tEXt", std::string("Comment\0hello", 13)) + chunk("iCCP", std::string("p\0\0xyz", 6)) +
                    chunk("prVt", std::string(10000, 'x'))),
         true},
        {"20000 x 1 pixels", rgbPNG(20000, 1), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        matrix<RGBA> image;
        EXPECT_EQ(decode(cases[i].data, image), cases[i].ok) << "case " << i << ": " << cases[i].what;
        EXPECT_EQ(check(cases[i].data), cases[i].ok) << "case " << i << ": " << cases[i].what;
    }
}

// Rows of a bitmap as ASCII art: '#' ink, '.' paper.
qorhtml::MonoBitmap bitmapFrom(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so there must be at least one row, and no later one may
    // be longer.
    qorhtml::MonoBitmap b(int(rows[0].size()), int(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            b.setPixel(int(x), int(y), rows[y][x] == '#' ? 1 : 0);
    return b;
}

// Three independent readers judge the output: pngcheck for the file structure, Pillow for mode,
// size and pixels, and the project's reader for the decoded colours. Agreement between writer and
// own reader alone could hide an error they share.
TEST(WritePNG, PassesPngcheckAndReadsBackInPillow)
{
    const std::vector<std::vector<std::string>> pictures = {
        {"#"},
        {"."},
        {"#.##...#.#######..#.#", // 21 wide: the last byte of a row is partly padding
         ".#..###.#.......##.#.", "#####################", ".....................", "#...................#"},
        {"########", "#......#", "#.####.#", "########"},
    };
    qortest::TempDir dir;
    for (size_t i = 0; i < pictures.size(); ++i) {
        qorhtml::MonoBitmap bitmap = bitmapFrom(pictures[i]);
        // Index 2 is the picture 21 pixels wide, whose rows take 3 bytes with 3 bits unused. The
        // expected picture stays the same, so the two fills must cancel out on the visible pixels.
        if (i == 2)
            bitmap.fill(2), bitmap.fill(2); // padding bits stay as fill left them: ignored by readers
        // Old contents must be replaced; if the writer appended, the file would not begin with the
        // PNG signature.
        std::string png = "stale";
        ASSERT_TRUE(qorhtml::writePNG(png, bitmap)) << "case " << i;
        const std::string file = dir.write("out" + std::to_string(i) + ".png", png);
        const qortest::ProcessResult check = qortest::runCommand("pngcheck -q " + file);
        EXPECT_EQ(check.status, 0) << "case " << i << ": pngcheck says " << check.out;

        const qortest::ProcessResult pillow = qortest::runPython(
            "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
            "print(im.mode, im.size[0], im.size[1])\n"
            "for y in range(im.size[1]):\n"
            "    print(''.join('#' if im.getpixel((x, y)) == 0 else '.' for x in range(im.size[0])))\n",
            "", file);
        ASSERT_EQ(pillow.status, 0) << "case " << i;
        // Pillow calls a one-bit image mode "1", so the first line for the wide picture is "1 21
        // 5".
        std::string want = "1 " + std::to_string(bitmap.width) + " " + std::to_string(bitmap.height) + "\n";
        for (const std::string& row : pictures[i])
            want += row + "\n";
        EXPECT_EQ(pillow.out, want) << "case " << i;

        // and our own reader agrees: ink black, paper white
        matrix<RGBA> image;
        ASSERT_TRUE(qorhtml::readPNG(image, png.data(), uint32_t(png.size()))) << "case " << i;
        for (size_t y = 0; y < pictures[i].size(); ++y)
            for (size_t x = 0; x < pictures[i][y].size(); ++x) {
                const unsigned char v = pictures[i][y][x] == '#' ? 0 : 255;
                EXPECT_EQ(image.at(unsigned(x), unsigned(y)), (RGBA{v, v, v, 255})) << "case " << i;
            }
    }
}

// A failed write also clears the output string, so a caller cannot mistake old contents for a new
// picture.
TEST(WritePNG, EmptyOrInconsistentBitmapsFail)
{
    std::string png = "stale";
    EXPECT_FALSE(qorhtml::writePNG(png, qorhtml::MonoBitmap(0, 5)));
    EXPECT_TRUE(png.empty());
    EXPECT_FALSE(qorhtml::writePNG(png, qorhtml::MonoBitmap(5, 0)));
    qorhtml::MonoBitmap broken(9, 3);
    // At one bit a pixel, 9 pixels need 2 bytes a row and 3 rows need 6, so 5 bytes cannot cover
    // the stated size.
    broken.bits.resize(5);
    EXPECT_FALSE(qorhtml::writePNG(png, broken));
}

// RGBA and 8-bit RGB pictures: pngcheck accepts them and Pillow reads every channel back (alpha
// included where there is one), as does our own reader (RGB opaque).
TEST(WritePNG, RgbaAndRgbPicturesReadBackInPillow)
{
    matrix<RGBA> picture(3, 2);
    // The pixel 1, 2, 3, 4 reveals swapped channels. White with alpha 0 must keep its colour,
    // which it would lose if the colours were multiplied by alpha.
    const RGBA pixels[6] = {{255, 0, 0, 255}, {0, 255, 0, 255},   {0, 0, 255, 255},
                            {1, 2, 3, 4},     {255, 255, 255, 0}, {128, 64, 32, 200}};
    std::vector<unsigned char> rgb;
    for (unsigned i = 0; i < 6; ++i) {
        picture.at(i % 3, i / 3) = pixels[i];
        rgb.insert(rgb.end(), {pixels[i].r, pixels[i].g, pixels[i].b});
    }
    struct Case {
        const char* mode;
        bool alpha;
    };
    const Case cases[] = {{"RGBA", true}, {"RGB", false}};
    qortest::TempDir dir;
    for (size_t c = 0; c < std::size(cases); ++c) {
        std::string png = "stale";
        // The overload decides the format: a matrix is written with alpha, while a plain byte
        // array with width and height is written as RGB.
        ASSERT_TRUE(cases[c].alpha ? qorhtml::writePNG(png, picture)
                                   : qorhtml::writePNG(png, rgb.data(), 3, 2))
            << "case " << c;
        const std::string file = dir.write(std::string(cases[c].mode) + ".png", png);
        const qortest::ProcessResult check = qortest::runCommand("pngcheck -q " + file);
        EXPECT_EQ(check.status, 0) << "case " << c << ": pngcheck says " << check.out;
        // The mode is printed from the file as stored, before the conversion to RGBA. The
        // conversion lets one script print both formats and gives RGB pixels alpha 255.
        const qortest::ProcessResult pillow = qortest::runPython(
            "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGBA')\n"
            "print(Image.open(sys.argv[1]).mode, im.size[0], im.size[1])\n"
            "print(' '.join('%d,%d,%d,%d' % im.getpixel((i % 3, i // 3)) for i in range(6)))\n",
            "", file);
        EXPECT_EQ(std::string(cases[c].mode) + " 3 2\n" +
                      (cases[c].alpha
                           ? "255,0,0,255 0,255,0,255 0,0,255,255 1,2,3,4 255,255,255,0 128,64,32,200\n"
                           : "255,0,0,255 0,255,0,255 0,0,255,255 1,2,3,255 255,255,255,255 128,64,32,255\n"),
                  pillow.out)
            << "case " << c;
        matrix<RGBA> back;
        ASSERT_TRUE(qorhtml::readPNG(back, png.data(), uint32_t(png.size()))) << "case " << c;
        for (unsigned i = 0; i < 6; ++i) {
            // Without an alpha channel in the file, the reader has to supply 255, so 1, 2, 3, 4
            // comes back as 1, 2, 3, 255.
            const RGBA want{pixels[i].r, pixels[i].g, pixels[i].b,
                            cases[c].alpha ? pixels[i].a : (unsigned char)255};
            EXPECT_EQ(want, back.at(i % 3, i / 3)) << "case " << c << " pixel " << i;
        }
    }
}

TEST(WritePNG, EmptyOrOversizedPicturesFail)
{
    std::string png = "stale";
    EXPECT_FALSE(qorhtml::writePNG(png, matrix<RGBA>()));
    EXPECT_TRUE(png.empty());
    // The widest accepted picture is 16384 pixels; one more is refused even though the picture has
    // a single row.
    EXPECT_FALSE(qorhtml::writePNG(png, matrix<RGBA>(16385, 1)));
    EXPECT_TRUE(qorhtml::writePNG(png, matrix<RGBA>(16384, 1)));
    const unsigned char rgb[3] = {1, 2, 3};
    // The string holds a valid picture from the call before, so finding it empty afterwards shows
    // that this overload clears it on failure as well.
    EXPECT_FALSE(qorhtml::writePNG(png, rgb, 0, 1));
    EXPECT_TRUE(png.empty());
    EXPECT_FALSE(qorhtml::writePNG(png, rgb, 1, 0));
    EXPECT_FALSE(qorhtml::writePNG(png, nullptr, 1, 1));
}

} // namespace
