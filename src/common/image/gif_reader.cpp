#include "common/image/gif_reader.h"

#include "common/image/image_limits.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <gif_lib.h>

namespace qorhtml {

namespace {

constexpr int kGraphicControl = GRAPHICS_EXT_FUNC_CODE;
constexpr int kApplication = APPLICATION_EXT_FUNC_CODE;

struct MemorySource {
    const unsigned char* current;
    const unsigned char* end;
};

// giflib's input function for a memory block: at most the bytes that are left.
int readMemory(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* source = static_cast<MemorySource*>(gif->UserData);
    if (count <= 0)
        return 0;
    const std::size_t n = std::min(std::size_t(count), std::size_t(source->end - source->current));
    std::memcpy(buffer, source->current, n);
    source->current += n;
    return static_cast<int>(n);
}

// One data block of an extension: the first carries the extension's function code, the
// blocks after it the code 0 (continuation). Only the first bytes are ever looked at.
struct ExtensionBlock {
    int function = 0;
    int length = 0;
    unsigned char head[11] = {};
};

ExtensionBlock blockOf(int function, const GifByteType* data)
{
    ExtensionBlock b;
    b.function = function;
    b.length = data[0];
    std::memcpy(b.head, data + 1, std::min<std::size_t>(sizeof b.head, data[0]));
    return b;
}

// The NETSCAPE2.0 application block followed by a 3-byte block gives the loop count; an
// application block without that follower is passed over together with the block after it.
int loopCountOf(const std::vector<ExtensionBlock>& blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ExtensionBlock& b = blocks[i];
        if (b.function != kApplication || b.length != 11 || std::memcmp(b.head, "NETSCAPE2.0", 11) != 0)
            continue;
        if (i + 1 < blocks.size() && blocks[i + 1].function == CONTINUE_EXT_FUNC_CODE &&
            blocks[i + 1].length == 3)
            return blocks[i + 1].head[1] + 256 * blocks[i + 1].head[2];
        ++i;
    }
    return 1;
}

// Delay, disposal and transparent index from the first graphic control block; one of
// fewer than 4 bytes counts as none.
void applyGraphicControl(const std::vector<ExtensionBlock>& blocks, GifFrame& frame)
{
    const auto gce = std::find_if(blocks.begin(), blocks.end(),
                                  [](const ExtensionBlock& b) { return b.function == kGraphicControl; });
    if (gce == blocks.end() || gce->length < 4)
        return;
    const unsigned flags = gce->head[0];
    frame.delay = int(gce->head[1] + 256u * gce->head[2]) * 10;
    frame.transparentIndex = flags & 1 ? gce->head[3] : -1;
    frame.disposal = int(flags >> 2) & 7;
}

std::vector<RGBA> coloursOf(const ColorMapObject* map)
{
    std::vector<RGBA> colours;
    const int count = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < count; ++i)
        colours.push_back(RGBA{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255});
    return colours;
}

// Reads a picture's lines in file order into the rows they belong to: an interlaced picture
// sends rows 0, 8, 16, ... first, then 4, 12, ..., then 2, 6, ..., then 1, 3, 5, ....
// Without `pixels` the lines are decoded into one scratch line and dropped.
bool readLines(GifFileType* gif, int width, int height, bool interlaced, unsigned char* pixels)
{
    static const int kStart[] = {0, 4, 2, 1};
    static const int kStep[] = {8, 8, 4, 2};
    std::vector<unsigned char> scratch(pixels ? 0 : std::size_t(width));
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = interlaced ? kStart[pass] : 0;
        const int step = interlaced ? kStep[pass] : 1;
        for (int y = start; y < height; y += step) {
            unsigned char* line = pixels ? pixels + std::size_t(y) * std::size_t(width) : scratch.data();
            if (DGifGetLine(gif, line, width) == GIF_ERROR)
                return false;
        }
    }
    return true;
}

class Reader {
public:
    Reader(GifFileType* gif, GifImage& image, GifFrames which) : gif_(gif), image_(image), which_(which) {}

    bool run()
    {
        if (!readScreen())
            return false;
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        do {
            if (DGifGetRecordType(gif_, &type) == GIF_ERROR)
                return false;
            if (type == IMAGE_DESC_RECORD_TYPE && !readPicture())
                return false;
            if (type == EXTENSION_RECORD_TYPE && !readExtension())
                return false;
        } while (type != TERMINATE_RECORD_TYPE);
        return pictures_ > 0;
    }

private:
    bool readScreen()
    {
        if (gif_->SWidth < 0 || gif_->SHeight < 0 ||
            std::int64_t(gif_->SWidth) * gif_->SHeight > kMaxImagePixels)
            return false;
        image_.screenWidth = unsigned(gif_->SWidth);
        image_.screenHeight = unsigned(gif_->SHeight);
        if (const ColorMapObject* map = gif_->SColorMap) {
            image_.colourMaps.push_back(coloursOf(map));
            globalMap_ = 0;
            const std::vector<RGBA>& colours = image_.colourMaps[0];
            if (gif_->SBackGroundColor >= 0 && std::size_t(gif_->SBackGroundColor) < colours.size()) {
                image_.background = colours[std::size_t(gif_->SBackGroundColor)];
                image_.background.a = 0;
            }
        }
        return true;
    }

    // An extension's blocks wait for the next picture, which takes them all.
    bool readExtension()
    {
        int function = 0;
        GifByteType* data = nullptr;
        if (DGifGetExtension(gif_, &function, &data) == GIF_ERROR)
            return false;
        if (data)
            pending_.push_back(blockOf(function, data));
        while (data) {
            if (DGifGetExtensionNext(gif_, &data) == GIF_ERROR)
                return false;
            if (data)
                pending_.push_back(blockOf(CONTINUE_EXT_FUNC_CODE, data));
        }
        return true;
    }

    bool readPicture()
    {
        if (DGifGetImageDesc(gif_) == GIF_ERROR)
            return false;
        const GifImageDesc& desc = gif_->Image;
        const std::int64_t pixels = std::int64_t(desc.Width) * desc.Height;
        // sizes in 64 bits, checked before a line is read
        if (desc.Width <= 0 || desc.Height <= 0 || pixels > kMaxImagePixels)
            return false;
        totalPixels_ += pixels;
        if (totalPixels_ > kMaxGifFramePixels)
            return false;
        const bool first = pictures_ == 0;
        ++pictures_;
        const bool keep = first || which_ == GifFrames::All;
        const ColorMapObject* local = desc.ColorMap;
        GifFrame frame;
        if (keep && (local || globalMap_ >= 0)) {
            frame.left = desc.Left;
            frame.top = desc.Top;
            if (local) {
                image_.colourMaps.push_back(coloursOf(local));
                frame.colourMap = int(image_.colourMaps.size()) - 1;
            } else {
                frame.colourMap = globalMap_;
            }
            applyGraphicControl(pending_, frame);
            frame.pixels = matrix<unsigned char>(unsigned(desc.Width), unsigned(desc.Height));
            if (!readLines(gif_, desc.Width, desc.Height, desc.Interlace, frame.pixels.data()))
                return false;
            const std::vector<RGBA> colours = image_.palette(frame);
            const unsigned char* p = frame.pixels.data();
            frame.transparent =
                std::any_of(p, p + pixels, [&](unsigned char i) { return colours[i].a == 0; });
        } else {
            // without any colour table a frame shows nothing
            frame.delay = -1;
            if (!readLines(gif_, desc.Width, desc.Height, desc.Interlace, nullptr))
                return false;
        }
        if (first)
            image_.loopCount = loopCountOf(pending_);
        pending_.clear();
        // giflib keeps a record of every descriptor, grown by one at a time; dropped here so
        // that many small pictures cost time in proportion to their number
        GifFreeSavedImages(gif_);
        gif_->ImageCount = 0;
        if (keep)
            image_.frames.push_back(std::move(frame));
        return true;
    }

    GifFileType* gif_;
    GifImage& image_;
    GifFrames which_;
    int globalMap_ = -1;
    int pictures_ = 0;
    std::int64_t totalPixels_ = 0;
    std::vector<ExtensionBlock> pending_;
};

bool readOpened(GifFileType* gif, GifImage& image, GifFrames which)
{
    bool ok = false;
    if (gif) {
        try {
            ok = Reader(gif, image, which).run();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        int error = 0;
        DGifCloseFile(gif, &error);
    }
    if (!ok)
        image = GifImage();
    return ok;
}

// The printer's picture: frame 0 at its own size, transparent pixels all zero; false (and an
// empty picture) when the file was not read or frame 0 has no colour table.
bool firstPicture(const GifImage& gif, bool read, matrix<RGBA>& image)
{
    image.clear();
    if (!read || gif.frames.empty() || gif.frames[0].colourMap < 0)
        return false;
    const GifFrame& frame = gif.frames[0];
    try {
        const std::vector<RGBA> colours = gif.palette(frame);
        image = matrix<RGBA>(frame.pixels.width(), frame.pixels.height());
        const std::size_t n = std::size_t(frame.pixels.width()) * frame.pixels.height();
        for (std::size_t i = 0; i < n; ++i) {
            const RGBA c = colours[frame.pixels.data()[i]];
            image.data()[i] = c.a ? c : RGBA{};
        }
    } catch (const std::bad_alloc&) {
        image.clear();
        return false;
    }
    return true;
}

} // namespace

std::vector<RGBA> GifImage::palette(const GifFrame& frame) const
{
    std::vector<RGBA> colours(256);
    if (frame.colourMap >= 0 && std::size_t(frame.colourMap) < colourMaps.size())
        std::copy(colourMaps[std::size_t(frame.colourMap)].begin(),
                  colourMaps[std::size_t(frame.colourMap)].end(), colours.begin());
    if (frame.transparentIndex >= 0 && frame.transparentIndex < 256)
        colours[std::size_t(frame.transparentIndex)].a = 0;
    return colours;
}

bool readGIF(GifImage& image, const std::string& path, GifFrames frames)
{
    image = GifImage();
    int error = 0;
    return readOpened(DGifOpenFileName(path.c_str(), &error), image, frames);
}

bool readGIF(GifImage& image, const void* data, std::size_t size, GifFrames frames)
{
    image = GifImage();
    if (!data || size == 0)
        return false;
    MemorySource source{static_cast<const unsigned char*>(data),
                        static_cast<const unsigned char*>(data) + size};
    int error = 0;
    return readOpened(DGifOpen(&source, readMemory, &error), image, frames);
}

bool readGIF(matrix<RGBA>& image, const std::string& path)
{
    GifImage gif;
    const bool read = readGIF(gif, path, GifFrames::First);
    return firstPicture(gif, read, image);
}

bool readGIF(matrix<RGBA>& image, const void* data, std::size_t size)
{
    GifImage gif;
    const bool read = readGIF(gif, data, size, GifFrames::First);
    return firstPicture(gif, read, image);
}

} // namespace qorhtml
