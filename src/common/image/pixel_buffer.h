#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorhtml {

// Raw pixels of 1 (gray), 2 (gray, alpha), 3 (red, green, blue) or 4 (red, green,
// blue, alpha) bytes, row-major without row padding. Colours are 32-bit values
// whose bytes, least significant first, are red, green, blue, alpha (RGBA::packed).
// A colour written into a pixel takes: 1: green; 2: green, alpha; 3: red, green,
// blue; 4: all four.
class PixelBuffer {
public:
    std::vector<unsigned char> data;
    unsigned width = 0;
    unsigned height = 0;
    unsigned bytesPerPixel = 4;

    PixelBuffer() = default;
    // A w x h buffer with every pixel set to colour; 0 x 0 when no vector can
    // hold w x h x bytesPerPixel bytes.
    PixelBuffer(unsigned w, unsigned h, unsigned bytesPerPixel, std::uint32_t colour);
    // A copy of the w x h rectangle of `source` at (x, y), same pixel format;
    // pixels outside `source` are zero bytes. 0 x 0 for an impossible size.
    PixelBuffer(unsigned w, unsigned h, const PixelBuffer& source, int x, int y);

    // Address of pixel (x, y); the caller keeps (x, y) inside the buffer.
    unsigned char* pixel(unsigned x, unsigned y)
    {
        return data.data() + (x + std::size_t(y) * width) * bytesPerPixel;
    }
    const unsigned char* pixel(unsigned x, unsigned y) const
    {
        return data.data() + (x + std::size_t(y) * width) * bytesPerPixel;
    }

    // Sets the pixels of the rectangle, clipped to the buffer.
    void fillRect(std::uint32_t colour, int x, int y, unsigned w, unsigned h);
    // Copies all of `source` with its top-left corner at (x, y), clipped to both
    // buffers; converts the pixels when the formats differ.
    void blit(const PixelBuffer& source, int x, int y);
    // New dimensions w x h: the top-left overlap is kept, new pixels are colour.
    // An impossible size leaves an empty 0 x 0 buffer.
    void resize(unsigned w, unsigned h, std::uint32_t colour);

    // Writes colour into n consecutive pixels; a bytesPerPixel outside 1 to 4 writes nothing.
    static void fillRun(unsigned char* pixels, unsigned bytesPerPixel, std::size_t n, std::uint32_t colour);
    // Converts n pixels between two formats (gray = (r + 2g + b) >> 2); formats
    // outside 1 to 4 convert nothing.
    static void convertRow(unsigned char* destination, unsigned destinationBytes, const unsigned char* source,
                           unsigned sourceBytes, std::size_t n);
};

} // namespace qorhtml
