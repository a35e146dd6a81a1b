/*
 * Turns an image reference into an FLTK picture, with a cache in front of the decoders. On a cache
 * miss load_cached_image calls decode_image, which sends data URLs to decodeData and anything else
 * to decodeFile. Both settle the type first, put PNG input through checkPNG, and meet in
 * construct, which picks the decoder class, and decoded, which sorts out empty pictures. The
 * outcome travels back as a DecodedImage, whose load value decides whether the cache gets a
 * picture, a null entry or nothing.
 */
#include "gui/images/image_loader.h"

#include "common/base/base64.h"
#include "common/base/checksum.h"
#include "common/base/log.h"
#include "common/image/png_io.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/bmp_image.h"
#include "gui/images/jpeg_image.h"
#include "gui/images/pam_image.h"
#include "gui/images/pbm_image.h"

#include <FL/Fl_PNG_Image.H>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace qorgui {

namespace {

constexpr const char* kLogSource = "../src/gui/htmlwidget";
// Both load_cached_image and decode_image test this prefix, so the form of the cache key and the
// way of decoding agree on what a data URL is.
constexpr char kDataImage[] = "data:image/";
// The bytes that type a file.
constexpr std::size_t kTypeBytes = 6;

// Each prefix includes ";base64,", so a URL with another parameter or encoding before the comma
// matches no entry and counts as an unknown type.
struct DataPrefix {
    const char* text;
    ImageType type;
};

// Tested in this order; the payload is never sniffed.
const DataPrefix kDataPrefixes[] = {
    {"data:image/gif;base64,", ImageType::GIF},
    {"data:image/bmp;base64,", ImageType::BMP},
    {"data:image/x-portable-bitmap;base64,", ImageType::PBM},
    {"data:image/x-portable-graymap;base64,", ImageType::PAM},
    {"data:image/x-portable-pixmap;base64,", ImageType::PAM},
    {"data:image/x-portable-arbitrarymap;base64,", ImageType::PAM},
    {"data:image/png;base64,", ImageType::PNG},
    {"data:image/jpeg;base64,", ImageType::JPEG},
};

// compare limits the count to the length of the text, so a text shorter than the prefix is merely
// unequal and needs no length check.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::unique_ptr<Fl_Image> makePNG(const char* path)
{
    return std::make_unique<Fl_PNG_Image>(path);
}

// Pairs with the overload for a path so that construct can pass on either kind of source
// unchanged; the toolkit's constructor for memory takes a name first, which is null here.
std::unique_ptr<Fl_Image> makePNG(const unsigned char* data, int size)
{
    return std::make_unique<Fl_PNG_Image>(nullptr, data, size);
}

// The decoder of the type over a file name, or over a memory block and its size.
template <typename... Source> std::unique_ptr<Fl_Image> construct(ImageType type, Source... source)
{
    // The whole switch is compiled for both kinds of source, so a decoder added here needs a
    // constructor for a path and one for a block with its size. None gives null, which decoded
    // reports as Failed.
    switch (type) {
    case ImageType::GIF:
        return std::make_unique<Animated_GIF_Image>(source...);
    case ImageType::BMP:
        return std::make_unique<BMP_Image>(source...);
    case ImageType::PBM:
        return std::make_unique<PBM_Image>(source...);
    case ImageType::PAM:
        return std::make_unique<PAM_Image>(source...);
    case ImageType::PNG:
        return makePNG(source...);
    case ImageType::JPEG:
        return std::make_unique<JPEG_Image>(source...);
    case ImageType::None:
        break;
    }
    return nullptr;
}

// An empty picture counts as a failure: it is dropped and nothing is cached.
DecodedImage decoded(std::unique_ptr<Fl_Image> image)
{
    // The result starts out as Failed, so a null picture or one with a side of 0 needs no branch
    // of its own.
    DecodedImage result;
    if (image && image->w() > 0 && image->h() > 0) {
        result.load = ImageLoad::Decoded;
        result.image = std::move(image);
    }
    return result;
}

DecodedImage unknownType()
{
    DecodedImage result;
    result.load = ImageLoad::UnknownType;
    return result;
}

DecodedImage decodeFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return DecodedImage();
    unsigned char head[kTypeBytes] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // An empty file opens but yields 0 bytes, so it ends as UnknownType and gets a null cache
    // entry, while a file that cannot be opened is Failed and gets none.
    const ImageType type = image_type_of_content(head, got);
    if (type == ImageType::None)
        return unknownType();
    // the toolkit's PNG decoder allocates what the header claims and loses its row table when the
    // data then fails: it only gets what reads through
    if (type == ImageType::PNG && !qorhtml::checkPNG(path))
        return DecodedImage();
    return decoded(construct(type, path.c_str()));
}

DecodedImage decodeData(const std::string& url)
{
    // Typing comes before decoding, so a URL of an unknown type costs no base64 work and logs
    // nothing.
    const ImageType type = image_type_of_data_url(url);
    if (type == ImageType::None)
        return unknownType();
    std::vector<unsigned char> bytes;
    if (!qorhtml::decodeDataURL(bytes, url)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "invalid base64 image format\n");
        return DecodedImage();
    }
    // The decoders take the size as an int; the check keeps the casts below from changing it.
    if (bytes.size() > std::size_t(INT_MAX))
        return DecodedImage();
    if (type == ImageType::PNG && !qorhtml::checkPNG(bytes.data(), std::uint32_t(bytes.size())))
        return DecodedImage();
    // the decoders keep nothing of the block: it goes once the picture is made
    return decoded(construct(type, static_cast<const unsigned char*>(bytes.data()), int(bytes.size())));
}

} // namespace

ImageType image_type_of_content(const unsigned char* head, std::size_t size)
{
    // The zero padding lets the tests below read all six bytes whatever the size: a file of just
    // "BM" is still typed as BMP, while "GIF89" fails because its sixth byte is 0.
    unsigned char b[kTypeBytes] = {};
    if (head)
        std::memcpy(b, head, size < kTypeBytes ? size : kTypeBytes);
    if (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)
        return ImageType::GIF;
    if (b[0] == 'B' && b[1] == 'M')
        return ImageType::BMP;
    if (b[0] == 'P' && (b[1] == '1' || b[1] == '4'))
        return ImageType::PBM;
    // strchr also finds the terminating zero of its string, so without the test for 0 a file
    // holding only "P" would be typed as PAM.
    if (b[0] == 'P' && b[1] != 0 && std::strchr("23567", b[1]))
        return ImageType::PAM;
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return ImageType::PNG;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageType::JPEG;
    return ImageType::None;
}

ImageType image_type_of_data_url(const std::string& url)
{
    for (const DataPrefix& prefix : kDataPrefixes)
        if (startsWith(url, prefix.text))
            return prefix.type;
    return ImageType::None;
}

DecodedImage decode_image(const std::string& ref)
{
    try {
        if (ref.empty())
            return DecodedImage();
        if (startsWith(ref, kDataImage))
            return decodeData(ref);
        return decodeFile(ref);
    } catch (const std::exception&) {
        // no memory for a decoder or its picture: as any other failure
        return DecodedImage();
    }
}

boost::shared_ptr<Fl_Image> load_cached_image(ImageCache& cache, const std::string& ref)
{
    if (ref.empty())
        return boost::shared_ptr<Fl_Image>();
    try {
        // a data URL is kept under its digest, never under the URL itself
        const std::string key = startsWith(ref, kDataImage) ? "md5:" + image_cache_key(ref) : ref;
        // The digest keeps the key of a data URL at 36 characters, 4 for "md5:" and 32 digits,
        // however long the URL is.
        const ImageCache::const_iterator hit = cache.find(key);
        if (hit != cache.end())
            return hit->second;
        DecodedImage result = decode_image(ref);
        if (result.load == ImageLoad::UnknownType)
            cache.emplace(key, boost::shared_ptr<Fl_Image>());
        if (result.load != ImageLoad::Decoded)
            return boost::shared_ptr<Fl_Image>();
        // Ownership passes to the shared pointer before the cache is touched: if emplace throws,
        // the picture is freed on the way to the handler and the caller gets null.
        const boost::shared_ptr<Fl_Image> image(result.image.release());
        cache.emplace(key, image);
        return image;
    } catch (const std::exception&) {
        // no memory for the key or the entry: nothing is kept
        return boost::shared_ptr<Fl_Image>();
    }
}

std::string image_cache_key(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    qorhtml::MD5Context context;
    qorhtml::MD5Init(&context);
    qorhtml::MD5Update(&context, text.data(), text.size());
    unsigned char digest[16];
    qorhtml::MD5Final(digest, &context);
    std::string key(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of each byte comes first: a byte 0x3F at i = 2 puts '3' at position 4 and
        // 'F' at position 5.
        key[std::size_t(2 * i)] = kHex[digest[i] >> 4];
        key[std::size_t(2 * i + 1)] = kHex[digest[i] & 15];
    }
    return key;
}

} // namespace qorgui
