#include "common/image/pixel_buffer.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace qorhtml {

namespace {

// Bytes of a w x h buffer, or nothing when no vector can hold them (the
// product overflows or passes the vector's limit): sizes come from image files,
// and an exception must not leave the library.
std::optional<std::size_t> bufferBytes(unsigned w, unsigned h, unsigned bytesPerPixel)
{
    std::size_t n = 0;
    // w * h alone can pass a 32-bit size_t
    if (__builtin_mul_overflow(std::size_t(w), std::size_t(h), &n) ||
        __builtin_mul_overflow(n, std::size_t(bytesPerPixel), &n) ||
        n > std::vector<unsigned char>().max_size())
        return std::nullopt;
    return n;
}

// The part [begin, end) of a run of `length` positions starting at `origin`
// that lies inside [0, limit); empty when begin >= end.
struct Span {
    long long begin;
    long long end;
};

Span clipSpan(long long origin, long long length, long long limit)
{
    return {std::max(origin, 0LL), std::min(origin + length, limit)};
}

// Sizes a buffer to w x h zero pixels of its bytesPerPixel; false (the buffer left as it was) for an
// impossible size.
bool allocate(PixelBuffer& buffer, unsigned w, unsigned h)
{
    std::optional<std::size_t> size = bufferBytes(w, h, buffer.bytesPerPixel);
    if (!size)
        return false;
    buffer.data.resize(*size);
    buffer.width = w;
    buffer.height = h;
    return true;
}

unsigned char gray(unsigned r, unsigned g, unsigned b)
{
    return static_cast<unsigned char>((r + 2 * g + b) >> 2);
}

} // namespace

PixelBuffer::PixelBuffer(unsigned w, unsigned h, unsigned bytesPerPixel, std::uint32_t colour)
    : bytesPerPixel(bytesPerPixel)
{
    if (!allocate(*this, w, h))
        return; // an impossible size gives an empty buffer
    fillRun(data.data(), bytesPerPixel, std::size_t(w) * h, colour);
}

PixelBuffer::PixelBuffer(unsigned w, unsigned h, const PixelBuffer& source, int x, int y)
    : bytesPerPixel(source.bytesPerPixel)
{
    if (!allocate(*this, w, h))
        return; // an impossible size gives an empty buffer
    if (data.empty() || source.data.empty())
        return;
    Span cols = clipSpan(x, w, source.width);
    Span rows = clipSpan(y, h, source.height);
    if (cols.begin >= cols.end)
        return;
    std::size_t bytes = std::size_t(cols.end - cols.begin) * bytesPerPixel;
    for (long long sy = rows.begin; sy < rows.end; ++sy)
        std::memcpy(pixel(unsigned(cols.begin - x), unsigned(sy - y)),
                    source.pixel(unsigned(cols.begin), unsigned(sy)), bytes);
}

void PixelBuffer::fillRect(std::uint32_t colour, int x, int y, unsigned w, unsigned h)
{
    // frame rectangles of animated images come from files: clip them
    Span cols = clipSpan(x, w, width);
    Span rows = clipSpan(y, h, height);
    if (cols.begin >= cols.end)
        return;
    for (long long py = rows.begin; py < rows.end; ++py)
        fillRun(pixel(unsigned(cols.begin), unsigned(py)), bytesPerPixel, std::size_t(cols.end - cols.begin),
                colour);
}

void PixelBuffer::blit(const PixelBuffer& source, int x, int y)
{
    if (&source == this) {
        // rows moved down would be overwritten before they are read
        PixelBuffer copy = source;
        blit(copy, x, y);
        return;
    }
    // a buffer without bytes (a zero side, or format 0) has nothing to copy
    if (data.empty() || source.data.empty())
        return;
    Span cols = clipSpan(x, source.width, width);
    Span rows = clipSpan(y, source.height, height);
    if (cols.begin >= cols.end)
        return;
    std::size_t n = std::size_t(cols.end - cols.begin);
    for (long long py = rows.begin; py < rows.end; ++py) {
        unsigned char* to = pixel(unsigned(cols.begin), unsigned(py));
        const unsigned char* from = source.pixel(unsigned(cols.begin - x), unsigned(py - y));
        if (source.bytesPerPixel == bytesPerPixel)
            std::memmove(to, from, n * bytesPerPixel);
        else
            convertRow(to, bytesPerPixel, from, source.bytesPerPixel, n);
    }
}

void PixelBuffer::resize(unsigned w, unsigned h, std::uint32_t colour)
{
    std::size_t bpp = bytesPerPixel;
    std::size_t oldRow = std::size_t(width) * bpp;
    std::size_t newRow = std::size_t(w) * bpp;
    std::size_t keepH = std::min(height, h);
    std::optional<std::size_t> newSize = bufferBytes(w, h, bytesPerPixel);
    if (!newSize) {
        // an impossible size gives an empty buffer
        data.clear();
        width = height = 0;
        return;
    }
    std::size_t size = *newSize;
    if (size > data.size())
        data.resize(size);
    unsigned char* base = data.data();
    if (newRow < oldRow) {
        // rows move to closer positions: from the first row on
        for (std::size_t y = 1; y < keepH; ++y)
            std::memmove(base + y * newRow, base + y * oldRow, newRow);
    } else if (newRow > oldRow) {
        // rows move further apart: from the last kept row backwards
        for (std::size_t y = keepH; y-- > 0;) {
            std::memmove(base + y * newRow, base + y * oldRow, oldRow);
            fillRun(base + y * newRow + oldRow, bytesPerPixel, w - width, colour);
        }
    }
    fillRun(base + keepH * newRow, bytesPerPixel, (h - keepH) * std::size_t(w), colour);
    data.resize(size);
    width = w;
    height = h;
}

void PixelBuffer::fillRun(unsigned char* pixels, unsigned bytesPerPixel, std::size_t n, std::uint32_t colour)
{
    if (n == 0)
        return; // an empty buffer has no byte to point at: its address may be null
    unsigned char r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF, a = colour >> 24 & 0xFF;
    switch (bytesPerPixel) {
    case 1:
        std::memset(pixels, g, n); // the green byte stands for gray, not a luminance
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i, pixels += 2)
            pixels[0] = g, pixels[1] = a;
        break;
    case 3:
        for (std::size_t i = 0; i < n; ++i, pixels += 3)
            pixels[0] = r, pixels[1] = g, pixels[2] = b;
        break;
    case 4:
        for (std::size_t i = 0; i < n; ++i, pixels += 4)
            pixels[0] = r, pixels[1] = g, pixels[2] = b, pixels[3] = a;
        break;
    default:
        break;
    }
}

void PixelBuffer::convertRow(unsigned char* destination, unsigned destinationBytes,
                             const unsigned char* source, unsigned sourceBytes, std::size_t n)
{
    if (n == 0 || destinationBytes < 1 || destinationBytes > 4 || sourceBytes < 1 || sourceBytes > 4)
        return;
    if (destinationBytes == sourceBytes) {
        std::memmove(destination, source, n * sourceBytes);
        return;
    }
    for (std::size_t i = 0; i < n; ++i, source += sourceBytes, destination += destinationBytes) {
        // the source pixel as gray value v or red, green, blue, and its alpha
        unsigned r, g, b, a = 255;
        if (sourceBytes <= 2) {
            r = g = b = source[0];
            if (sourceBytes == 2)
                a = source[1];
        } else {
            r = source[0], g = source[1], b = source[2];
            if (sourceBytes == 4)
                a = source[3];
        }
        unsigned char v = sourceBytes <= 2 ? source[0] : gray(r, g, b);
        switch (destinationBytes) {
        case 1:
            destination[0] = v;
            break;
        case 2:
            // opaque even from RGBA: the source alpha is not carried over
            destination[0] = v, destination[1] = 255;
            break;
        case 3:
            destination[0] = r, destination[1] = g, destination[2] = b;
            break;
        case 4:
            destination[0] = r, destination[1] = g, destination[2] = b, destination[3] = a;
            break;
        }
    }
}

} // namespace qorhtml
