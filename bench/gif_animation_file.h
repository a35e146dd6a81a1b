// A fixed animated GIF for the benchmarks, written with giflib: 100 frames of 160 x 160 over a
// 64-colour table, each a moving pattern with a 10 ms graphic control, looping forever.
#pragma once

#include <gif_lib.h>

#include <string>
#include <vector>

namespace qorbench {

// Encodes the GIF in memory: animation() gives giflib a string as user data, and appendTo extends
// it with the bytes the encoder emits. Calls follow the format's block order: screen and palette,
// loop extension, then control, descriptor and rows per frame.
inline constexpr int kFrames = 100;
inline constexpr int kSide = 160;

// Returning n tells giflib the whole chunk was written; a smaller count means failure.
inline int appendTo(GifFileType* gif, const GifByteType* data, int n)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), std::size_t(n));
    return n;
}

inline std::string animation()
{
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendTo, &error);
    std::vector<GifColorType> colours(64);
    for (int i = 0; i < 64; ++i)
        colours[std::size_t(i)] =
            GifColorType{static_cast<GifByteType>(i * 4), static_cast<GifByteType>(255 - i * 4),
                         static_cast<GifByteType>(i * 16)};
    ColorMapObject* map = GifMakeMapObject(64, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, kSide, kSide, 6, 0, map);
    const GifByteType loop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block id 1, then a little-endian repeat count, where 0 means endless.
    const GifByteType forever[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, sizeof loop, loop);
    EGifPutExtensionBlock(gif, sizeof forever, forever);
    EGifPutExtensionTrailer(gif);
    std::vector<GifByteType> line(kSide);
    for (int f = 0; f < kFrames; ++f) {
        // 0x04 leaves the frame in place; the delay counts hundredths of a second, low byte first.
        const GifByteType control[] = {0x04, 1, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control);
        EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
        for (int y = 0; y < kSide; ++y) {
            // The modulo keeps indices inside the palette: x = y = 159 at f = 99 gives 32 + 44 =
            // 76, hence 12.
            for (int x = 0; x < kSide; ++x)
                line[std::size_t(x)] = static_cast<GifByteType>(((x + f) / 8 + (y + 2 * f) / 8) % 64);
            EGifPutLine(gif, line.data(), kSide);
        }
    }
    // Closing writes the trailer into out, so it precedes the return.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

} // namespace qorbench
