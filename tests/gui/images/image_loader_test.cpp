// The loader and its cache: files typed by their content (never their name), data URLs by their
// exact prefix; one decode per key; null entries for unknown types, none for failures; the
// base64 complaint at every request; the digest key against md5sum; PNG headers checked before
// the toolkit sees the bytes.
#include "common/base/base64.h"
#include "common/base/checksum.h"
#include "common/image/largest_allocation.h"
#include "common/image/made_files.h"
#include "common/image/png_io.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/bmp_image.h"
#include "gui/images/image_loader.h"
#include "gui/images/jpeg_image.h"
#include "gui/images/pam_image.h"
#include "gui/images/pbm_image.h"
#include "picture_bytes.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <FL/Fl_PNG_Image.H>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <climits>
#include <string>
#include <typeinfo>

using qorgui::decode_image;
using qorgui::ImageCache;
using qorgui::ImageLoad;
using qorgui::ImageType;
using qorgui::load_cached_image;

namespace {

using qortest::bytesOf;
using qortest::dataURL;
using qortest::pixelsOf;

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A PNG whose header claims w x h, its checksum mended so that libpng believes it.
std::string pngClaiming(const std::string& png, std::uint32_t w, std::uint32_t h)
{
    std::string out = png;
    for (int i = 0; i < 4; ++i) {
        out[std::size_t(16 + i)] = char(w >> (24 - 8 * i));
        out[std::size_t(20 + i)] = char(h >> (24 - 8 * i));
    }
    const unsigned crc = qorhtml::crc32(out.data() + 12, 17, 0);
    for (int i = 0; i < 4; ++i)
        out[std::size_t(29 + i)] = char(crc >> (24 - 8 * i));
    return out;
}

const char kMake[] = "convert -size 3x2 gradient:red-blue pic.png\n"
                     "convert -size 5x4 gradient:red-blue pic.jpg\n"
                     "convert -size 4x3 gradient:red-blue -type TrueColor pic.bmp\n"
                     "convert -size 2x2 xc:red pic.gif\n"
                     "pbmmake -gray 6 5 > pic.pbm\n"
                     "pgmramp -lr 7 2 > pic.pgm\n"
                     "cp pic.png png-named.jpg\n"
                     "(printf 'GIF88a'; tail -c +7 pic.gif) > gif88a.gif\n"
                     "printf 'P8 1 1 255\\n\\001' > p8.pgm\n"
                     "printf 'P0 1 1 255\\n\\001' > p0.pgm\n"
                     "printf 'BM junk' > broken.bmp\n";

// The fixtures, made once for the suite; a case that changes them makes its own.
const qortest::MadeFiles& files()
{
    static const qortest::MadeFiles made(kMake);
    return made;
}

std::string path(const std::string& file)
{
    return files().path(file);
}

TEST(ImageTypes, ByContent)
{
    struct Case {
        std::string head;
        ImageType want;
    };
    const Case cases[] = {
        {"GIF87a", ImageType::GIF},
        {"GIF89a", ImageType::GIF},
        {"GIF88a", ImageType::None},
        {"GIF89", ImageType::None},
        {"BM", ImageType::BMP},
        {"P1", ImageType::PBM},
        {"P4", ImageType::PBM},
        {"P2", ImageType::PAM},
        {"P3", ImageType::PAM},
        {"P5", ImageType::PAM},
        {"P6", ImageType::PAM},
        {"P7", ImageType::PAM},
        {"P8", ImageType::None},
        {"P0", ImageType::None},
        {std::string("P\0", 2), ImageType::None},
        {"P", ImageType::None},
        {"\x89PNG", ImageType::PNG},
        {"\x89PNX", ImageType::None},
        {"\xFF\xD8\xFF", ImageType::JPEG},
        {std::string("\xFF\xD8\0", 3), ImageType::None},
        {"", ImageType::None},
        {"<svg", ImageType::None},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorgui::image_type_of_content(bytesOf(cases[i].head), cases[i].head.size()), cases[i].want)
            << "case " << i;
    EXPECT_EQ(qorgui::image_type_of_content(nullptr, 6), ImageType::None);
}

TEST(ImageTypes, ByDataUrlPrefix)
{
    struct Case {
        const char* url;
        ImageType want;
    };
    const Case cases[] = {
        {"data:image/gif;base64,", ImageType::GIF},
        {"data:image/bmp;base64,Qk0=", ImageType::BMP},
        {"data:image/x-portable-bitmap;base64,", ImageType::PBM},
        {"data:image/x-portable-graymap;base64,", ImageType::PAM},
        {"data:image/x-portable-pixmap;base64,", ImageType::PAM},
        {"data:image/x-portable-arbitrarymap;base64,", ImageType::PAM},
        {"data:image/png;base64,", ImageType::PNG},
        {"data:image/jpeg;base64,", ImageType::JPEG},
        {"data:image/jpg;base64,", ImageType::None},
        {"data:image/PNG;base64,", ImageType::None},
        {"DATA:image/png;base64,", ImageType::None},
        {"data:image/png,", ImageType::None},
        {"data:image/png;charset=x;base64,", ImageType::None},
        {"data:image/svg+xml;base64,", ImageType::None},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorgui::image_type_of_data_url(cases[i].url), cases[i].want) << "case " << i;
}

// What reaches FLTK's PNG decoder: only PNG data that libpng reads through, of at most 4096 x
// 4096 pixels (the toolkit allocates what the header claims, and loses its row table when the
// data fails later). Trailing bytes after the end chunk do not matter, as to the toolkit.
TEST(PngCheck, OnlyWhatReadsThroughReachesTheToolkit)
{
    const std::string png = qortest::runCommand("convert -size 40x30 plasma: png:-").out;
    const std::string interlaced =
        qortest::runCommand("convert -size 40x30 plasma: -interlace PNG png:-").out;
    ASSERT_GT(png.size(), 200u);
    const std::size_t idat = png.find("IDAT");
    const std::size_t idatLength = std::size_t(static_cast<unsigned char>(png[idat - 2])) << 8 |
                                   static_cast<unsigned char>(png[idat - 1]);
    std::string badCrc = png;
    badCrc[idat + 4 + idatLength + 3] ^= 0x55; // the last byte of IDAT's checksum
    struct Case {
        const char* what;
        std::string data;
        bool decodes;
    };
    const Case cases[] = {
        {"sound", png, true},
        {"interlaced", interlaced, true},
        {"bytes after the end chunk", png + "junk", true},
        {"cut in the image data", png.substr(0, idat + 100), false},
        {"without the end chunk", png.substr(0, png.rfind("IEND") - 4), false},
        {"a broken image data checksum", badCrc, false},
        {"claiming 65535 x 65535", pngClaiming(png, 65535, 65535), false},
        {"claiming 4097 x 4096", pngClaiming(png, 4097, 4096), false},
        {"claiming 0 x 30", pngClaiming(png, 0, 30), false},
        {"claiming 4096 x 4096 with 40 x 30 of data", pngClaiming(png, 4096, 4096), false},
        {"signature only", png.substr(0, 8), false},
    };
    qortest::TempDir dir;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string file = dir.write("case.png", c.data);
        EXPECT_EQ(qorhtml::checkPNG(c.data.data(), std::uint32_t(c.data.size())), c.decodes)
            << "case " << i << ": " << c.what;
        EXPECT_EQ(qorhtml::checkPNG(file), c.decodes) << "case " << i << ": " << c.what;
        const qorgui::DecodedImage decoded = decode_image(file);
        EXPECT_EQ(decoded.load, c.decodes ? ImageLoad::Decoded : ImageLoad::Failed)
            << "case " << i << ": " << c.what;
        EXPECT_EQ(decode_image(dataURL("image/png", c.data)).load, decoded.load) << "case " << i;
        // the toolkit itself agrees where it is safe to ask it
        if (c.decodes) {
            Fl_PNG_Image toolkit(file.c_str());
            EXPECT_EQ(toolkit.w(), 40) << "case " << i;
        }
    }
}

// Each type from a file, by content; from a data URL, by prefix; the same pixels either way.
TEST(ImageLoader, EveryTypeFromFileAndDataUrl)
{
    ASSERT_TRUE(files().made());
    struct Case {
        const char* file;
        const char* mediaType;
        const std::type_info& type;
        int w, h;
    };
    const Case cases[] = {
        {"pic.png", "image/png", typeid(Fl_PNG_Image), 3, 2},
        {"pic.jpg", "image/jpeg", typeid(qorgui::JPEG_Image), 5, 4},
        {"pic.bmp", "image/bmp", typeid(qorgui::BMP_Image), 4, 3},
        {"pic.gif", "image/gif", typeid(qorgui::Animated_GIF_Image), 2, 2},
        {"pic.pbm", "image/x-portable-bitmap", typeid(qorgui::PBM_Image), 6, 5},
        {"pic.pgm", "image/x-portable-graymap", typeid(qorgui::PAM_Image), 7, 2},
        {"pic.pgm", "image/x-portable-pixmap", typeid(qorgui::PAM_Image), 7, 2},
        {"pic.pgm", "image/x-portable-arbitrarymap", typeid(qorgui::PAM_Image), 7, 2},
        {"png-named.jpg", "image/png", typeid(Fl_PNG_Image), 3, 2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string url = dataURL(c.mediaType, qortest::readFile(path(c.file)));
        for (const std::string& ref : {path(c.file), url}) {
            qorgui::DecodedImage decoded = decode_image(ref);
            ASSERT_EQ(decoded.load, ImageLoad::Decoded) << "case " << i << ": " << ref.substr(0, 40);
            const Fl_Image& image = *decoded.image;
            EXPECT_EQ(typeid(image), c.type) << "case " << i << ": " << ref.substr(0, 40);
            EXPECT_EQ(image.w(), c.w) << "case " << i;
            EXPECT_EQ(image.h(), c.h) << "case " << i;
        }
    }
}

TEST(ImageLoader, CacheCases)
{
    // files of its own: the case changes some
    const qortest::MadeFiles own(kMake);
    ASSERT_TRUE(own.made());
    auto path = [&](const std::string& file) { return own.path(file); };
    ImageCache cache;
    // the same file twice: one decode, one picture
    const auto first = load_cached_image(cache, path("pic.gif"));
    ASSERT_TRUE(first);
    EXPECT_EQ(load_cached_image(cache, path("pic.gif")), first);
    EXPECT_EQ(cache.size(), 1u);
    // through another path string: decoded again
    const std::string dotted = own.path("./pic.gif");
    const auto second = load_cached_image(cache, dotted);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.size(), 2u);
    // GIF88a: a null entry; the file is not opened again, even once it is a GIF
    EXPECT_FALSE(load_cached_image(cache, path("gif88a.gif")));
    ASSERT_EQ(cache.count(path("gif88a.gif")), 1u);
    EXPECT_FALSE(cache[path("gif88a.gif")]);
    ASSERT_TRUE(qortest::writeFile(path("gif88a.gif"), qortest::readFile(path("pic.gif"))));
    EXPECT_FALSE(load_cached_image(cache, path("gif88a.gif")));
    ASSERT_TRUE(decode_image(path("gif88a.gif")).image) << "the file itself is a GIF now";
    // "P8" and "P0": unknown types
    EXPECT_FALSE(load_cached_image(cache, path("p8.pgm")));
    EXPECT_FALSE(load_cached_image(cache, path("p0.pgm")));
    EXPECT_EQ(cache.count(path("p8.pgm")) + cache.count(path("p0.pgm")), 2u);
    // a PNG named .jpg is a PNG
    const auto named = load_cached_image(cache, path("png-named.jpg"));
    ASSERT_TRUE(named);
    EXPECT_NE(dynamic_cast<Fl_PNG_Image*>(named.get()), nullptr);
    // a missing file and a broken one are not kept: the next request tries again
    const std::size_t before = cache.size();
    EXPECT_FALSE(load_cached_image(cache, path("missing.png")));
    EXPECT_FALSE(load_cached_image(cache, path("broken.bmp")));
    EXPECT_EQ(cache.size(), before);
    ASSERT_TRUE(qortest::writeFile(path("broken.bmp"), qortest::readFile(path("pic.bmp"))));
    EXPECT_TRUE(load_cached_image(cache, path("broken.bmp")));
    EXPECT_FALSE(load_cached_image(cache, ""));
    EXPECT_EQ(cache.count(""), 0u);
    // the load ends with an empty cache: a changed file is read again, held pictures live on
    cache.clear();
    ASSERT_TRUE(
        qortest::writeFile(path("pic.gif"), qortest::runCommand("convert -size 9x7 xc:blue gif:-").out));
    const auto changed = load_cached_image(cache, path("pic.gif"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->w(), 9);
    EXPECT_EQ(first->w(), 2);
}

TEST(ImageLoader, DataUrlCases)
{
    ASSERT_TRUE(files().made());
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log");
    ImageCache cache;
    const std::string gif = dataURL("image/gif", qortest::readFile(path("pic.gif")));
    const auto first = load_cached_image(cache, gif);
    ASSERT_TRUE(first);
    EXPECT_EQ(load_cached_image(cache, gif), first);
    // kept under its digest, never under the URL; the digest as md5sum computes it
    const std::string digest = upper(qortest::runCommand("md5sum | cut -c1-32 | tr -d '\\n'", gif).out);
    ASSERT_EQ(digest.size(), 32u);
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.begin()->first, "md5:" + digest);
    EXPECT_EQ(qorgui::image_cache_key(gif), digest);
    // image/jpg: a null entry under the digest
    const std::string jpg = dataURL("image/jpg", qortest::readFile(path("pic.jpg")));
    EXPECT_FALSE(load_cached_image(cache, jpg));
    ASSERT_EQ(cache.count("md5:" + qorgui::image_cache_key(jpg)), 1u);
    EXPECT_FALSE(cache["md5:" + qorgui::image_cache_key(jpg)]);
    // broken base64: complained about at every request, nothing kept
    const std::string broken = "data:image/png;base64,!!!!";
    EXPECT_FALSE(load_cached_image(cache, broken));
    EXPECT_FALSE(load_cached_image(cache, broken));
    EXPECT_EQ(log.count("invalid base64 image format"), 2);
    EXPECT_EQ(log.count("|htmlwidget:"), 2) << log.text();
    EXPECT_EQ(cache.count("md5:" + qorgui::image_cache_key(broken)), 0u);
    // a PNG declared as JPEG goes to the JPEG decoder: empty, nothing kept
    const std::string declared = dataURL("image/jpeg", qortest::readFile(path("pic.png")));
    EXPECT_FALSE(load_cached_image(cache, declared));
    EXPECT_EQ(cache.count("md5:" + qorgui::image_cache_key(declared)), 0u);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(log.count("invalid base64"), 2) << "only broken base64 is logged";
}

// "DATA:image/" in capitals is no data URL: it names a file, typed by its content.
TEST(ImageLoader, CapitalDataIsAFileName)
{
    ASSERT_TRUE(files().made());
    qortest::TempDir dir;
    dir.write("DATA:image/x.gif", qortest::readFile(path("pic.png")));
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    ImageCache cache;
    const auto image = load_cached_image(cache, "DATA:image/x.gif");
    const auto missing = load_cached_image(cache, "DATA:image/png;base64,iVBORw0KGgo=");
    ASSERT_EQ(::chdir(saved), 0);
    ASSERT_TRUE(image);
    EXPECT_NE(dynamic_cast<Fl_PNG_Image*>(image.get()), nullptr);
    EXPECT_FALSE(missing);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.count("DATA:image/x.gif"), 1u);
}

// A tiny PNG claiming 65535 x 65535 pixels is refused before anything of its size is allocated;
// the toolkit itself, given the same bytes claiming 4096 x 4096, shows that the probe sees its
// allocation.
TEST(ImageLoaderSizes, HugePngClaimsAllocateNothingLarge)
{
    const std::string png = qortest::runCommand("convert -size 1x1 xc:red png:-").out;
    ASSERT_GT(png.size(), 33u);
    const std::string huge = pngClaiming(png, 65535, 65535);
    qortest::TempDir dir;
    const std::string file = dir.write("huge.png", huge);
    for (const std::string& ref : {file, dataURL("image/png", huge)}) {
        qortest::LargestAllocation probe;
        EXPECT_EQ(decode_image(ref).load, ImageLoad::Failed) << ref.substr(0, 40);
        EXPECT_LT(probe.bytes(), 1u << 20) << ref.substr(0, 40);
    }
    if (qortest::LargestAllocation::measures()) {
        const std::string big = pngClaiming(png, 4096, 4096);
        qortest::LargestAllocation probe;
        EXPECT_EQ(decode_image(dataURL("image/png", big)).load, ImageLoad::Failed);
        EXPECT_LT(probe.bytes(), 1u << 20);
        // the toolkit loses 8 bytes a row here: an allocation of one row table is left to LSan
        // to report, so it is not made; the probe's sight of large blocks is shown on a sound PNG
        const std::string sound = qortest::runCommand("convert -size 2048x2048 xc:red png:-").out;
        qortest::LargestAllocation soundProbe;
        EXPECT_EQ(decode_image(dataURL("image/png", sound)).load, ImageLoad::Decoded);
        EXPECT_GE(soundProbe.bytes(), 2048u * 2048u * 3u) << "the probe sees what FLTK allocates";
    }
}

TEST(ImageCacheKey, Md5InUpperCaseHex)
{
    EXPECT_EQ(qorgui::image_cache_key(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(qorgui::image_cache_key("abc"), "900150983CD24FB0D6963F7D28E17F72");
    const std::string long_text(1 << 20, 'x');
    EXPECT_EQ(qorgui::image_cache_key(long_text),
              upper(qortest::runCommand("md5sum | cut -c1-32 | tr -d '\\n'", long_text).out));
}

// The dialogs' warning icon: a 32 x 32 PNG with alpha, an opaque sign on a transparent ground.
TEST(DialogIcons, WarningIcon)
{
    ImageCache cache;
    const auto icon =
        load_cached_image(cache, qortest::sourcePath("tests/data/dialogs/icons/warning-32x32.png"));
    ASSERT_TRUE(icon);
    ASSERT_NE(dynamic_cast<Fl_PNG_Image*>(icon.get()), nullptr);
    const auto& png = static_cast<const Fl_PNG_Image&>(*icon);
    EXPECT_EQ(png.w(), 32);
    EXPECT_EQ(png.h(), 32);
    ASSERT_EQ(png.d(), 4);
    auto alpha = [&](int x, int y) { return png.array[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 0), 0);
    EXPECT_EQ(alpha(16, 24), 255);
}

} // namespace
