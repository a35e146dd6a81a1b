#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qorhtml {

// The largest number of pixels all frames of one GIF file may have together.
constexpr std::int64_t kMaxGifFramePixels = std::int64_t(64) << 20;

// One picture of a GIF file, as its colour indices.
struct GifFrame {
    int left = 0;
    int top = 0;
    int disposal = 0;             // GIF89a disposal method, 0 to 7
    int delay = 0;                // milliseconds; -1 for a frame without any colour table
    int transparentIndex = -1;    // from the graphic control extension; -1 for none
    int colourMap = -1;           // index into GifImage::colourMaps; -1 for none
    bool transparent = false;     // at least one pixel is transparent (see GifImage::palette)
    matrix<unsigned char> pixels; // width x height indices in display row order; 0 x 0 without a colour table
};

// A decoded GIF file.
struct GifImage {
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    // The global colour table's entry for the screen's background index, alpha 0; all zero
    // without a global table or for an index beyond it.
    RGBA background;
    // The NETSCAPE2.0 loop count of the first picture's extensions (0 is endless); 1 without one.
    int loopCount = 1;
    // The global table (when the file has one) and every local table, in file order.
    std::vector<std::vector<RGBA>> colourMaps;
    std::vector<GifFrame> frames;

    // A frame's 256 colours: opaque table entries, alpha 0 at its transparent index and for
    // every index at or beyond its table.
    std::vector<RGBA> palette(const GifFrame& frame) const;
};

enum class GifFrames {
    All,   // every frame
    First, // the first frame alone; the others are still read, and must be sound
};

// Reads a GIF file record by record. False for a file giflib cannot read through to its
// trailer, one without any picture, a picture of width or height 0, a logical screen or
// picture of more than 4096 x 4096 pixels, or frames of more than kMaxGifFramePixels
// pixels together; sizes are checked before a picture's pixels are read.
bool readGIF(GifImage& image, const std::string& path, GifFrames frames = GifFrames::All);
// The same from `size` bytes in memory; the block is read during the call only.
bool readGIF(GifImage& image, const void* data, std::size_t size, GifFrames frames = GifFrames::All);

// The first picture of a GIF file at its own size (its place on the screen is not used):
// transparent pixels all zero, the others opaque. False as above, and when the picture has
// no colour table.
bool readGIF(matrix<RGBA>& image, const std::string& path);
bool readGIF(matrix<RGBA>& image, const void* data, std::size_t size);

} // namespace qorhtml
