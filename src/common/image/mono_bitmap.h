#pragma once

#include <cstddef>
#include <vector>

namespace qorhtml {

// A 1-bit raster: pixel (x, y) is bit (7 - x % 8) of byte y * bytesPerRow + x / 8,
// so bit 7 is the leftmost pixel of a byte; rows are padded to whole bytes. A set
// bit is ink, a clear bit paper.
//
// Raster operations of the blits (destination bit becomes): 0 source, 1 dest or
// source, 2 dest xor source, 3 dest and source, 4 to 7 the same with the source
// inverted first. Any other code changes nothing.
class MonoBitmap {
public:
    std::vector<unsigned char> bits;
    int width = 0;
    int bytesPerRow = 0;
    int height = 0;

    MonoBitmap() = default;
    MonoBitmap(int w, int h) { create(w, h); }

    // Allocates a cleared w x h bitmap; a negative size, or one no vector can hold
    // (on 32-bit targets), gives an empty bitmap.
    void create(int w, int h);

    // Sets the pixel for value 1, clears it otherwise; outside the bitmap nothing happens.
    void setPixel(int x, int y, int value);
    // setPixel for coordinates the caller knows are inside.
    void setPixelUnchecked(int x, int y, int value);
    // 1 for ink, 0 for paper or outside the bitmap.
    int getPixel(int x, int y) const;
    // First byte of row y.
    unsigned char* row(int y) { return bits.data() + std::size_t(y) * std::size_t(bytesPerRow); }
    const unsigned char* row(int y) const { return bits.data() + std::size_t(y) * std::size_t(bytesPerRow); }

    // 0 clears all bits, 1 sets all bytes (padding too), 2 inverts all pixels.
    void fill(int mode);
    // Clears (0), sets (1) or inverts (2) the rectangle clipped to the bitmap.
    void fillRect(int x, int y, int w, int h, int mode);
    // Sets (value 1) or clears the pixels of the line, clipped to the bitmap.
    void line(int x0, int y0, int x1, int y1, int value);
    // A line about thickness pixels wide (an even thickness draws like the odd one below).
    void thickLine(int x0, int y0, int x1, int y1, int value, int thickness);
    // New size keeping the top-left overlap; new pixels and padding clear.
    void resize(int w, int h);

    // Combines the w x h rectangle of `source` at (sx, sy) into this bitmap at
    // (x, y) with raster operation op; clipped to both bitmaps; source may be *this.
    void blit(int x, int y, const MonoBitmap& source, int sx, int sy, int w, int h, int op);
    // The same from raw 1-bit rows: row j starts at rows + j * stride bytes.
    void blitRows(int x, int y, const unsigned char* rows, int sx, int sy, int w, int h, int stride, int op);

    // Turns the bitmap 90 degrees counter-clockwise: (x, y) goes to (y, width - 1 - x).
    void rotateLeft();
    // Turns the bitmap 90 degrees clockwise: (x, y) goes to (height - 1 - y, x).
    void rotateRight();

    // Row primitives; bit positions count from bit 7 of the first byte and are not
    // negative. They change bits x to x + n - 1 only.
    static void setBits(unsigned char* row, int x, int n);
    static void clearBits(unsigned char* row, int x, int n);
    static void invertBits(unsigned char* row, int x, int n);
    // Combine source bits sx.. (each inverted first when invert is set) into
    // destination bits dx..; the runs may overlap (source read before writing).
    static void copyBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                         bool invert);
    static void orBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                       bool invert);
    static void xorBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                        bool invert);
    static void andBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                        bool invert);
};

} // namespace qorhtml
