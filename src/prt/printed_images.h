#pragma once

#include "common/engine/html_backend.h"
#include "prt/picture.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace qorprt {

class BandCanvas;
class HtmlBorderImage;

// The 32 upper-case hexadecimal digits of the MD5 digest of the text: the cache key of data
// URLs (after "md5:") and of border images.
std::string image_cache_key(const std::string& text);

// The pictures of a print renderer: decoded once per reference and kept for the renderer's
// life (`images`), and the border images made from them (`border_images`), which read the
// block they were made for and so must be emptied whenever the document is. One thread.
class PrintedImages {
public:
    // Decoded pictures by key: "md5:" + image_cache_key of a data URL, or the resolved path. An
    // empty pointer records a reference that was tried and gave no picture.
    std::map<std::string, PicturePtr> images;
    // Border images by image_cache_key of their describing text.
    std::map<std::string, boost::shared_ptr<HtmlBorderImage>> border_images;
    // The folder "$APPDIR/" sources refer to; while empty they give no picture.
    std::string app_dir;

    // The picture of an image reference (a "data:image/" URL, or a path resolved against base),
    // from the cache when it was tried before; empty when there is none. Bad base64 is logged,
    // and tried again, every time.
    PicturePtr load_image(const std::string& src, const std::string& base);

    // The engine's image object for src, drawing on `canvas`; empty (and logged) without a picture.
    boost::shared_ptr<qorhtml::HtmlBackend::Image> create_image(const std::string& src,
                                                                const std::string& base, BandCanvas& canvas);

    // The border image of the block's border-image values in the given state (the source, slice,
    // width, outset and repeat texts of its declaration table), from the cache when equal values
    // were met before; empty for a malformed source or slice or a picture that does not load.
    boost::shared_ptr<qorhtml::HtmlBackend::BorderImage>
    create_border_image(qorhtml::HtmlBackend::Block* block, qorhtml::HtmlBackend::DeclarationTable table,
                        int state, const std::string& base, BandCanvas& canvas);

    // Forgets the border images, which point at blocks of the document: called whenever the
    // document is cleared. Pictures stay cached.
    void clear_border_images() { border_images.clear(); }

private:
    PicturePtr load_data_url(const std::string& src);
    PicturePtr load_file(const std::string& path);
};

} // namespace qorprt
