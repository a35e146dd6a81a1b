/*
 * Writes pictures with write_png_file and has outside programs read them back, so the encoder is
 * not judged by its own code. The kDecode script checks the chunk checksums, undoes compression
 * and row filters, and prints the header fields with the MD5 of the pixels, which must equal the
 * MD5 of the source buffer. The second test provokes failures and looks for their log lines.
 * filesIn serves both tests to show that no temporary file stays behind. Python, pngcheck and
 * identify have to be installed for the first test.
 */
#include "support/log_capture.h"
#include "support/test_support.h"
#include "viewer/files/png_file.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

using namespace panelscope;

namespace {

// Python's zlib reads the file back: "W H depth colour-type interlace" and the md5 of the pixels.
const char* const kDecode = R"(
import hashlib, struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    assert zlib.crc32(kind + body) == struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0]
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + n
w, h, depth, colour, _, _, interlace = ihdr
raw = zlib.decompress(idat)
stride = w * 3
rows, prev = [], bytearray(stride)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prev[i]
        c = prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prev = line
print(w, h, depth, colour, interlace, hashlib.md5(b''.join(rows)).hexdigest())
)";

// Names that start with a dot are left out, which also drops "." and "..". A directory that cannot
// be opened gives an empty list. The order is that of readdir, so the callers compare a single
// name or a count.
std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

TEST(PngFile, EightBitRgbReadByOutsideTools)
{
    qortest::TempDir dir;
    const int w = 240, h = 320;
    // Three bytes per pixel with no padding between rows, 240 * 320 * 3 = 230400 bytes. The cast
    // comes first so that the product is computed as size_t.
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel x=5, y=2 starts at byte (2 * 240 + 5) * 3 = 1455 and holds 5, 2, 7. Rows and
            // columns differ in content, so swapped axes or channels change the digest.
            unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(x);
            // Rows from 256 on wrap to one byte: y=300 is stored as 44.
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x ^ y);
        }
    const std::string name = dir.path() + "/shot.png";
    // With the target already there, the test also covers replacing a file, not just creating one.
    dir.write("shot.png", "an older file that the new one replaces");
    ASSERT_TRUE(write_png_file(name, rgb.data(), w, h));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"shot.png"}); // no temporary file left

    const qortest::ProcessResult md5 =
        qortest::runPython("import hashlib,sys; print(hashlib.md5(sys.stdin.buffer.read()).hexdigest())",
                           std::string(rgb.begin(), rgb.end()));
    const qortest::ProcessResult decoded = qortest::runPython(kDecode, "", qortest::shellQuote(name));
    // The numbers are width, height, bit depth 8, colour type 2 (RGB) and interlace 0. Both
    // scripts end their output with a newline from print, so md5.out supplies the one expected
    // here.
    EXPECT_EQ(decoded.out, "240 320 8 2 0 " + md5.out);
    const qortest::ProcessResult check = qortest::runCommand("pngcheck " + qortest::shellQuote(name));
    EXPECT_EQ(check.status, 0) << check.out;
    const qortest::ProcessResult identify =
        qortest::runCommand("identify -format '%w %h %z %[channels]' " + qortest::shellQuote(name));
    EXPECT_EQ(identify.out, "240 320 8 srgb");
}

TEST(PngFile, FailuresAreLogged)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    // One RGB pixel is all that a 1 x 1 picture needs.
    const unsigned char pixel[3] = {1, 2, 3};
    const std::string missing = dir.path() + "/no/such/folder/shot.png";
    EXPECT_FALSE(write_png_file(missing, pixel, 1, 1));
    EXPECT_EQ(log.count("screenshot " + missing + " not written: No such file or directory"), 1);
    // the name is a folder: the picture is written, the rename fails, the temporary file goes
    const std::string folder = dir.path() + "/folder.png";
    dir.write("folder.png/keep", "");
    EXPECT_FALSE(write_png_file(folder, pixel, 1, 1));
    EXPECT_EQ(log.count("screenshot " + folder + " not written: Is a directory"), 1);
    EXPECT_EQ(filesIn(dir.path()).size(), 2u); // log.txt and folder.png: no temporary file left
    // The pixel pointer is valid here, so the zero width alone causes the refusal.
    EXPECT_FALSE(write_png_file(dir.path() + "/empty.png", pixel, 0, 1));
    EXPECT_EQ(log.count("not written: empty picture"), 1);
    EXPECT_NE(log.text().find("GUI:error|screenshot"), std::string::npos); // level 3
}

} // namespace
