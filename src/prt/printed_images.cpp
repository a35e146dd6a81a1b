/*
 * Turns picture references and CSS border-image values into objects the engine can draw. A
 * reference becomes a key, a digest for data URLs or a resolved path for files, and is decoded
 * only when the cache has no entry for it; many failures are stored as null so that they are not
 * repeated. Image objects and border images both get their pictures through load_image and so
 * share one picture cache. Finished border images have a second cache, keyed by a digest of the
 * values that describe them.
 */
#include "prt/printed_images.h"

#include "common/base/base64.h"
#include "common/base/checksum.h"
#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/css/css.h"
#include "common/fs/path.h"
#include "common/image/bmp_reader.h"
#include "common/image/gif_reader.h"
#include "common/image/jpeg_reader.h"
#include "common/image/netpbm_reader.h"
#include "common/image/pam_io.h"
#include "common/image/png_io.h"
#include "prt/border_image.h"
#include "prt/html_image.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qorprt {

namespace {

// Log lines of printed pictures carry the print renderer's source name.
constexpr const char* kLogSource = "src/prt/htmlprint";

enum class Decoder { None, Gif, Bmp, Netpbm, Png, Jpeg };

// The decoder of a data URL, chosen by its exact prefix.
struct DataPrefix {
    const char* prefix;
    Decoder decoder;
};

// Every prefix ends in ";base64," and none is the start of another, so at most one matches a URL.
// The match is case-sensitive, and a URL with a further parameter before ";base64," ends up with
// Decoder::None.
constexpr DataPrefix kDataPrefixes[] = {
    {"data:image/gif;base64,", Decoder::Gif},
    {"data:image/bmp;base64,", Decoder::Bmp},
    {"data:image/x-portable-bitmap;base64,", Decoder::Netpbm},
    {"data:image/x-portable-graymap;base64,", Decoder::Netpbm},
    {"data:image/x-portable-pixmap;base64,", Decoder::Netpbm},
    {"data:image/x-portable-arbitrarymap;base64,", Decoder::Netpbm},
    {"data:image/png;base64,", Decoder::Png},
    {"data:image/jpeg;base64,", Decoder::Jpeg},
};

bool startsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so callers need no length check first.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool decodeBytes(Decoder decoder, Picture& picture, const std::vector<unsigned char>& bytes)
{
    // the memory forms take 32-bit lengths
    if (bytes.size() > std::size_t(INT32_MAX))
        return false;
    // The limit above makes this conversion lossless, and the value is not negative, so the
    // unsigned cast for PNG keeps it too.
    const auto length = static_cast<int32_t>(bytes.size());
    switch (decoder) {
    case Decoder::Gif:
        return qorhtml::readGIF(picture, bytes.data(), bytes.size());
    case Decoder::Bmp:
        return qorhtml::readBMP(picture, bytes.data(), length, nullptr);
    case Decoder::Netpbm: {
        qorhtml::PAM_Memory source(bytes.data(), bytes.size());
        return qorhtml::readPNM(picture, source);
    }
    case Decoder::Png:
        return qorhtml::readPNG(picture, bytes.data(), uint32_t(length));
    case Decoder::Jpeg:
        return qorhtml::readJPEG(picture, bytes.data(), length);
    case Decoder::None:
        break;
    }
    return false;
}

} // namespace

std::string image_cache_key(const std::string& text)
{
    return qorhtml::md5UpperHex(text);
}

PicturePtr PrintedImages::load_image(const std::string& src, const std::string& base)
{
    if (startsWith(src, "data:image/"))
        return load_data_url(src);
    std::string path;
    if (startsWith(src, "$APPDIR/")) {
        // Returns before anything is stored, so the same source can still give a picture once
        // app_dir is set.
        if (app_dir.empty())
            return nullptr;
        // The 8 is the length of "$APPDIR/": "$APPDIR/logo.png" leaves "logo.png", which is joined
        // to app_dir after app_dir has been joined to base.
        path = qorhtml::joinPath(qorhtml::joinPath(base, app_dir), src.substr(8));
    } else {
        path = qorhtml::joinPath(base, src);
    }
    const auto found = images.find(path);
    // An entry that holds a null pointer is a hit as well, which is how a failed reference avoids
    // being read again.
    if (found != images.end())
        return found->second;
    PicturePtr picture = load_file(path);
    // a picture without dots is not kept
    if (picture && (picture->width() == 0 || picture->height() == 0))
        return nullptr;
    // Null is stored too, for a missing file or one that no reader accepts. A file that appears at
    // this path later is not picked up while the entry stands.
    images[path] = picture;
    return picture;
}

PicturePtr PrintedImages::load_data_url(const std::string& src)
{
    // The digest keeps the key at 36 characters however long the URL is, since the URL carries the
    // whole encoded picture.
    const std::string key = "md5:" + image_cache_key(src);
    const auto found = images.find(key);
    if (found != images.end())
        return found->second;
    Decoder decoder = Decoder::None;
    for (const DataPrefix& p : kDataPrefixes)
        if (startsWith(src, p.prefix))
            decoder = p.decoder;
    if (decoder == Decoder::None) {
        // no decoder for this type (webp, say): remembered as giving no picture, without a message
        images[key] = nullptr;
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    if (!qorhtml::decodeDataURL(bytes, src)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "invalid base64 image format\n");
        return nullptr;
    }
    if (bytes.empty())
        return nullptr;
    Picture picture;
    PicturePtr result;
    // Bytes that do not decode leave the result null, and that null is stored below. Bad base64,
    // an empty payload and a picture without dots return earlier and leave no entry.
    if (decodeBytes(decoder, picture, bytes)) {
        // a picture without dots is not kept
        if (picture.width() == 0 || picture.height() == 0)
            return nullptr;
        result = std::make_shared<Picture>(std::move(picture));
    }
    images[key] = result;
    return result;
}

PicturePtr PrintedImages::load_file(const std::string& path)
{
    // only regular files: a pipe or device would block or never end
    struct stat info;
    // stat follows symbolic links, so a link to a regular file is accepted, while a directory or a
    // missing path gives no picture.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    // the readers in their order; the first that succeeds gives the picture
    bool (*const readers[])(Picture&, const std::string&) = {
        [](Picture& p, const std::string& f) { return qorhtml::readPNG(p, f); },
        [](Picture& p, const std::string& f) { return qorhtml::readJPEG(p, f); },
        [](Picture& p, const std::string& f) { return qorhtml::readGIF(p, f); },
        [](Picture& p, const std::string& f) { return qorhtml::readBMP(p, f, nullptr); },
        [](Picture& p, const std::string& f) {
            qorhtml::PAM_File file(f);
            return qorhtml::readPNM(p, file);
        },
    };
    // The file name plays no part in the choice: a JPEG file named "logo.png" reaches the JPEG
    // reader once the PNG reader has turned it down.
    for (auto* read : readers) {
        // Each reader starts with a new picture, so nothing a failed reader left behind can reach
        // the next one.
        Picture picture;
        if (read(picture, path))
            return std::make_shared<Picture>(std::move(picture));
    }
    return nullptr;
}

boost::shared_ptr<qorhtml::HtmlBackend::Image>
PrintedImages::create_image(const std::string& src, const std::string& base, BandCanvas& canvas)
{
    PicturePtr picture = load_image(src, base);
    if (!picture) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "image %s cannot be loaded\n",
                        qorhtml::joinPath(base, src).c_str());
        return nullptr;
    }
    return boost::shared_ptr<qorhtml::HtmlBackend::Image>(new HtmlImage(canvas, std::move(picture)));
}

boost::shared_ptr<qorhtml::HtmlBackend::BorderImage>
PrintedImages::create_border_image(qorhtml::HtmlBackend::Block* block,
                                   qorhtml::HtmlBackend::DeclarationTable table, int state,
                                   const std::string& base, BandCanvas& canvas)
{
    // The state is used as an index into the table, so both must be checked before the lookup
    // below.
    if (!table || state < 0 || state >= qorhtml::CSS::kStateCount)
        return nullptr;
    const char* const* values = table[state];
    const char* slice = values[qorhtml::CSS::BORDER_IMAGE_SLICE];
    const char* width = values[qorhtml::CSS::BORDER_IMAGE_WIDTH];
    const char* outset = values[qorhtml::CSS::BORDER_IMAGE_OUTSET];
    const char* repeat = values[qorhtml::CSS::BORDER_IMAGE_REPEAT];
    const std::optional<std::string> url = border_image_url(values[qorhtml::CSS::BORDER_IMAGE_SOURCE]);
    // Only the source and the slice are required; width, outset and repeat are passed on as they
    // are, even when null.
    if (!url || !slice)
        return nullptr;
    std::vector<std::string> words;
    qorhtml::splitWords(words, slice);
    if (words.empty())
        return nullptr;

    // equal values (and base) share one object
    const std::string key =
        image_cache_key(qorhtml::border_image_key_text(words, *url, base, width, outset, repeat));
    // The block is not part of the key: it is used only on a miss, when a new object is built for
    // it.
    const auto found = border_images.find(key);
    if (found != border_images.end())
        return found->second;

    // A failure here is not logged, unlike in create_image, and adds nothing to border_images;
    // whether it is remembered is up to load_image.
    const PicturePtr picture = load_image(*url, base);
    if (!picture)
        return nullptr;
    qorhtml::CSSValue slices[4];
    parse_border_sides(slice, 1, slices);
    boost::shared_ptr<HtmlBorderImage> image(new HtmlBorderImage(canvas, block));
    image->pieces = cut_border_pieces(*picture, slices);
    parse_border_sides(width, 3, image->widths);
    parse_border_sides(outset, 3, image->outsets);
    parse_border_repeat(repeat, image->repeat_h, image->repeat_v);
    // Stored only after every field is filled in, because later calls with the same key get this
    // very object and not a copy.
    border_images[key] = image;
    return image;
}

} // namespace qorprt
