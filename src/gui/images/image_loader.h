#pragma once

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class Fl_Image;

namespace qorgui {

// The pictures of one dialog load, by key: a file reference as it is written, a data URL as
// "md5:" and image_cache_key of the whole URL. A null entry records a reference of a type no
// decoder takes, so that it is not opened again.
typedef std::map<std::string, boost::shared_ptr<Fl_Image>> ImageCache;

// The decoder a reference goes to.
enum class ImageType { None, GIF, BMP, PBM, PAM, PNG, JPEG };

// How one reference fared.
enum class ImageLoad {
    Decoded,     // a picture of width and height above 0
    UnknownType, // no decoder takes the type: the cache keeps a null entry for it
    Failed, // no file, broken base64, or nothing decodable: nothing is kept, so a later request tries again
};

struct DecodedImage {
    ImageLoad load = ImageLoad::Failed;
    std::unique_ptr<Fl_Image> image; // set exactly for ImageLoad::Decoded
};

// The type of a file from its first bytes (fewer than 6 count as zero bytes): GIF87a or GIF89a,
// "BM", "P1" or "P4", "P2", "P3", "P5", "P6" or "P7", 0x89 "PNG", FF D8 FF; None for the rest.
ImageType image_type_of_content(const unsigned char* head, std::size_t size);

// The type of a data URL from its exact media-type prefix, "data:image/gif;base64," and the rest
// (case counts, image/jpg is not image/jpeg); None for any other.
ImageType image_type_of_data_url(const std::string& url);

// Loads one reference without a cache: a reference beginning with "data:image/" is a data URL
// typed by its prefix and decoded from its base64 payload (a broken payload logs "invalid base64
// image format" at level 3); any other is a file typed by its content, never by its name. A PNG
// reaches the toolkit's decoder only once libpng has read it through (at most 4096 x 4096
// pixels). Nothing is thrown.
DecodedImage decode_image(const std::string& ref);

// The picture for a reference through the dialog's cache: a cached entry (null ones too) is
// returned as it is; a decoded picture and an unknown type are stored; an empty reference and a
// failure give null and store nothing. Nothing is thrown.
boost::shared_ptr<Fl_Image> load_cached_image(ImageCache& cache, const std::string& ref);

// The 32 upper-case hexadecimal digits of the MD5 digest of the text.
std::string image_cache_key(const std::string& text);

} // namespace qorgui
