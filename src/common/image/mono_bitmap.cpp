#include "common/image/mono_bitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace qorhtml {

namespace {

// How a source byte v combines into destination byte d under mask m.
struct CopyOp {
    static unsigned char apply(unsigned char d, unsigned char v, unsigned char m)
    {
        return (d & ~m) | (v & m);
    }
};
struct OrOp {
    static unsigned char apply(unsigned char d, unsigned char v, unsigned char m) { return d | (v & m); }
};
struct XorOp {
    static unsigned char apply(unsigned char d, unsigned char v, unsigned char m) { return d ^ (v & m); }
};
struct AndOp {
    static unsigned char apply(unsigned char d, unsigned char v, unsigned char m) { return d & (v | ~m); }
};

// Eight source bits starting at bit b (b >= -7), reading no byte outside 0..last.
unsigned char fetchChecked(const unsigned char* source, int b, int last)
{
    int j = b < 0 ? -1 : b >> 3;
    int offset = b & 7;
    unsigned hi = j >= 0 ? source[j] : 0;
    unsigned lo = offset && j + 1 <= last ? source[j + 1] : 0;
    return static_cast<unsigned char>(((hi << 8 | lo) << offset) >> 8);
}

bool overlaps(const unsigned char* a, std::size_t aBytes, const unsigned char* b, std::size_t bBytes)
{
    auto pa = reinterpret_cast<std::uintptr_t>(a), pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + bBytes && pb < pa + aBytes;
}

// The row primitive of every raster operation: the destination is walked a byte
// at a time, the source bits shifted into place; only the first and last bytes
// are masked.
template <class Op>
void combineBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n, bool invert)
{
    if (n <= 0)
        return;
    destination += dx >> 3;
    dx &= 7;
    source += sx >> 3;
    sx &= 7;
    int lastSource = (sx + n - 1) >> 3;
    int lastDestination = (dx + n - 1) >> 3;

    // overlapping runs: read the whole source before writing anything
    unsigned char local[512];
    std::vector<unsigned char> heap;
    std::size_t sourceBytes = std::size_t(lastSource) + 1;
    if (overlaps(destination, std::size_t(lastDestination) + 1, source, sourceBytes)) {
        unsigned char* copy = local;
        if (sourceBytes > sizeof local) {
            heap.resize(sourceBytes);
            copy = heap.data();
        }
        std::memcpy(copy, source, sourceBytes);
        source = copy;
    }

    const unsigned char flip = invert ? 0xFF : 0x00;
    const int shift = sx - dx; // source bit of destination bit k is k + shift
    const unsigned char firstMask = 0xFF >> dx;
    const unsigned char lastMask = static_cast<unsigned char>(0xFF << (7 - ((dx + n - 1) & 7)));
    if (lastDestination == 0) {
        unsigned char v = fetchChecked(source, shift, lastSource) ^ flip;
        destination[0] = Op::apply(destination[0], v, firstMask & lastMask);
        return;
    }
    destination[0] = Op::apply(destination[0], fetchChecked(source, shift, lastSource) ^ flip, firstMask);
    // whole destination bytes: their eight source bits all lie inside the run
    int b = 8 + shift;
    const unsigned char* from = source + (b >> 3);
    int offset = b & 7;
    if (offset == 0) {
        for (int i = 1; i < lastDestination; ++i, ++from)
            destination[i] = Op::apply(destination[i], *from ^ flip, 0xFF);
    } else {
        for (int i = 1; i < lastDestination; ++i, ++from) {
            unsigned v = (unsigned(from[0]) << 8 | from[1]) << offset >> 8;
            destination[i] = Op::apply(destination[i], static_cast<unsigned char>(v) ^ flip, 0xFF);
        }
    }
    unsigned char v = fetchChecked(source, 8 * lastDestination + shift, lastSource) ^ flip;
    destination[lastDestination] = Op::apply(destination[lastDestination], v, lastMask);
}

// Applies f(byte, mask) to the bytes covering bits x to x + n - 1.
template <class F> void forRun(unsigned char* row, int x, int n, F f)
{
    if (n <= 0)
        return;
    row += x >> 3;
    x &= 7;
    int last = (x + n - 1) >> 3;
    unsigned char firstMask = 0xFF >> x;
    unsigned char lastMask = static_cast<unsigned char>(0xFF << (7 - ((x + n - 1) & 7)));
    if (last == 0) {
        row[0] = f(row[0], firstMask & lastMask);
        return;
    }
    row[0] = f(row[0], firstMask);
    for (int i = 1; i < last; ++i)
        row[i] = f(row[i], 0xFF);
    row[last] = f(row[last], lastMask);
}

using RowOp = void (*)(unsigned char*, int, const unsigned char*, int, int, bool);

RowOp rowOperation(int op)
{
    switch (op & 3) {
    case 0:
        return MonoBitmap::copyBits;
    case 1:
        return MonoBitmap::orBits;
    case 2:
        return MonoBitmap::xorBits;
    default:
        return MonoBitmap::andBits;
    }
}

// A blit rectangle after clipping: destination (x, y), source (sx, sy), w x h.
struct BlitArea {
    int x, y, sx, sy, w, h;
};

// Clips to the destination in the documented order, then to the source
// (sourceWidth x sourceHeight); all sums in 64 bits so that no edge overflows.
std::optional<BlitArea> clipBlit(long long x, long long y, long long sx, long long sy, long long w,
                                 long long h, long long width, long long height, long long sourceWidth,
                                 long long sourceHeight)
{
    if (y < 0) {
        h += y;
        sy -= y;
        y = 0;
    }
    long long usable = x + w > width ? width - std::max(x, 0LL) : x < 0 ? w + x : w;
    if (usable <= 0)
        return std::nullopt;
    long long rows = y + h > height ? height - y : h;
    if (rows <= 0)
        return std::nullopt;
    if (x < 0) {
        sx -= x;
        x = 0;
    }
    // the source side: pixels whose source lies outside it are left alone
    if (sx < 0) {
        x -= sx;
        usable += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        rows += sy;
        sy = 0;
    }
    usable = std::min(usable, sourceWidth - sx);
    rows = std::min(rows, sourceHeight - sy);
    if (usable <= 0 || rows <= 0)
        return std::nullopt;
    return BlitArea{int(x), int(y), int(sx), int(sy), int(usable), int(rows)};
}

// 8 x 8 bit transpose: byte t of the input (most significant first) is row t,
// bit 7 its column 0; the result holds the columns as rows in the same layout.
std::uint64_t transpose8(std::uint64_t m)
{
    std::uint64_t t;
    t = (m ^ (m >> 7)) & 0x00AA00AA00AA00AAULL;
    m ^= t ^ (t << 7);
    t = (m ^ (m >> 14)) & 0x0000CCCC0000CCCCULL;
    m ^= t ^ (t << 14);
    t = (m ^ (m >> 28)) & 0x00000000F0F0F0F0ULL;
    m ^= t ^ (t << 28);
    return m;
}

// The exclusive upper end of j >= 0 with 4 j^2 < limit (0 when there is none).
// limit stays below 2^62 (it comes from a thickness of at most INT_MAX), so 4 j^2
// fits 64 bits for every j the loops try.
long long countBelow(long long limit)
{
    if (limit <= 0)
        return 0;
    auto j = static_cast<long long>(std::sqrt(static_cast<double>(limit) / 4));
    while (j > 0 && 4 * j * j >= limit)
        --j;
    while (4 * j * j < limit)
        ++j;
    return j;
}

// An exact signed 128-bit value as two's complement halves. Clipping a line
// multiplies 33-bit coordinate differences, and 32-bit targets have no 128-bit
// integer type; only the few operations the clipping needs are here.
struct Wide {
    std::uint64_t hi = 0, lo = 0;

    static Wide of(std::int64_t v) { return {v < 0 ? ~std::uint64_t(0) : 0, static_cast<std::uint64_t>(v)}; }

    bool negative() const { return hi >> 63; }

    Wide operator-() const
    {
        Wide r{~hi, ~lo + 1};
        if (r.lo == 0)
            ++r.hi;
        return r;
    }

    Wide operator+(const Wide& other) const
    {
        Wide r{hi + other.hi, lo + other.lo};
        if (r.lo < lo)
            ++r.hi;
        return r;
    }

    Wide operator-(const Wide& other) const { return *this + -other; }

    // The exact product of two 64-bit values.
    static Wide product(std::int64_t a, std::int64_t b)
    {
        // magnitudes as unsigned (INT64_MIN included), multiplied in 32-bit halves
        std::uint64_t ua = a < 0 ? 0 - static_cast<std::uint64_t>(a) : static_cast<std::uint64_t>(a);
        std::uint64_t ub = b < 0 ? 0 - static_cast<std::uint64_t>(b) : static_cast<std::uint64_t>(b);
        std::uint64_t a0 = ua & 0xFFFFFFFFu, a1 = ua >> 32, b0 = ub & 0xFFFFFFFFu, b1 = ub >> 32;
        std::uint64_t low = a0 * b0, mid1 = a1 * b0, mid2 = a0 * b1, high = a1 * b1;
        std::uint64_t middle = (low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
        Wide r{high + (mid1 >> 32) + (mid2 >> 32) + (middle >> 32), (middle << 32) | (low & 0xFFFFFFFFu)};
        return (a < 0) != (b < 0) ? -r : r;
    }

    // The quotient rounded toward zero, for a divisor d > 0 and a quotient that
    // fits 64 bits (as the clipped coordinates do).
    std::int64_t divide(std::int64_t d) const
    {
        const bool minus = negative();
        const Wide m = minus ? -*this : *this;
        const auto ud = static_cast<std::uint64_t>(d);
        std::uint64_t q;
        if (m.hi == 0) {
            q = m.lo / ud;
        } else {
            // long division a bit at a time: the remainder stays below d < 2^63
            std::uint64_t remainder = m.hi % ud;
            q = 0;
            for (int bit = 63; bit >= 0; --bit) {
                remainder = remainder << 1 | (m.lo >> bit & 1);
                q <<= 1;
                if (remainder >= ud) {
                    remainder -= ud;
                    q |= 1;
                }
            }
        }
        return minus ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
    }
};

// (a * b + c * e + f) / d rounded toward zero, exactly, for d > 0.
long long mulAddDiv(long long a, long long b, long long c, long long e, long long f, long long d)
{
    return (Wide::product(a, b) + Wide::product(c, e) + Wide::of(f)).divide(d);
}

// The clipped Bresenham line. Endpoints may lie far outside (thick lines offset
// them further), so differences are 64-bit and products exact 128-bit values.
void drawLine(MonoBitmap& bitmap, long long x0, long long y0, long long x1, long long y1, int value)
{
    const long long width = bitmap.width, height = bitmap.height;
    if (width <= 0 || height <= 0)
        return;
    long long xa = x1, ya = y1, xc = x0, yc = y0;
    if (x1 < x0) {
        std::swap(xa, xc);
        std::swap(ya, yc);
    }
    if (xa < 0 || xc >= width)
        return;
    if (xc < 0) {
        yc = mulAddDiv(xa, yc, -ya, xc, (xa - xc) >> 1, xa - xc);
        xc = 0;
    }
    if (xa >= width) {
        long long g = width - 1;
        ya = mulAddDiv(yc, xa - g, ya, g - xc, (xa - xc) / 2, xa - xc);
        xa = g;
    }
    if (ya < yc) {
        std::swap(xa, xc);
        std::swap(ya, yc);
    }
    if (ya < 0 || yc >= height)
        return;
    long long dy = ya - yc;
    if (yc < 0) {
        xc = mulAddDiv(xc, ya, -yc, xa, dy >> 1, dy);
        dy = ya;
        yc = 0;
    }
    if (ya >= height) {
        long long g = height - 1;
        xa = mulAddDiv(xc, ya - g, xa, g - yc, dy / 2, dy);
        dy = g - yc;
        ya = g;
    }
    long long dx = std::llabs(xa - xc), ady = std::llabs(dy);
    long long err = dx - ady;
    int sx = xc < xa ? 1 : -1, sy = yc < ya ? 1 : -1;
    for (;;) {
        bitmap.setPixel(int(xc), int(yc), value);
        if (xc == xa && yc == ya)
            break;
        long long e2 = 2 * err;
        if (e2 >= -ady) {
            err -= ady;
            xc += sx;
        }
        if (e2 <= dx) {
            err += dx;
            yc += sy;
        }
    }
}

} // namespace

void MonoBitmap::create(int w, int h)
{
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(w) + 7) / 8;
    // the product is below 2^59, exact in 64 bits, but may pass a 32-bit size_t
    if (w < 0 || h < 0 || rowBytes * static_cast<std::uint64_t>(h) > bits.max_size())
        w = h = 0;
    width = w;
    height = h;
    bytesPerRow = static_cast<int>((static_cast<std::int64_t>(w) + 7) / 8);
    bits.assign(std::size_t(bytesPerRow) * std::size_t(h), 0);
}

void MonoBitmap::setPixel(int x, int y, int value)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        setPixelUnchecked(x, y, value);
}

void MonoBitmap::setPixelUnchecked(int x, int y, int value)
{
    unsigned char& byte = row(y)[x >> 3];
    unsigned char mask = static_cast<unsigned char>(0x80 >> (x & 7));
    byte = value == 1 ? byte | mask : byte & ~mask;
}

int MonoBitmap::getPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return row(y)[x >> 3] >> (7 - (x & 7)) & 1;
}

void MonoBitmap::fill(int mode)
{
    if (bits.empty())
        return;
    if (mode == 0)
        std::fill(bits.begin(), bits.end(), 0x00);
    else if (mode == 1)
        std::fill(bits.begin(), bits.end(), 0xFF);
    else if (mode == 2)
        for (int y = 0; y < height; ++y)
            invertBits(row(y), 0, width);
}

void MonoBitmap::fillRect(int x, int y, int w, int h, int mode)
{
    if (mode < 0 || mode > 2)
        return;
    long long lx = x, ly = y, lw = w, lh = h;
    long long right = lx + lw;
    if (lx < 0) {
        lw = right;
        lx = 0;
    }
    if (ly < 0) {
        lh += ly;
        ly = 0;
    }
    if (right > width)
        lw = width - lx;
    if (lw < 0)
        return;
    long long rows = ly + lh > height ? height - ly : lh;
    if (rows < 0)
        return;
    for (long long j = 0; j < rows; ++j) {
        unsigned char* r = row(static_cast<int>(ly + j));
        if (mode == 0)
            clearBits(r, int(lx), int(lw));
        else if (mode == 1)
            setBits(r, int(lx), int(lw));
        else
            invertBits(r, int(lx), int(lw));
    }
}

void MonoBitmap::line(int x0, int y0, int x1, int y1, int value)
{
    drawLine(*this, x0, y0, x1, y1, value);
}

void MonoBitmap::thickLine(int x0, int y0, int x1, int y1, int value, int thickness)
{
    if (thickness == 1) {
        line(x0, y0, x1, y1, value);
        return;
    }
    // Strokes offset by (+-j, +-i) for the outer ring of a disc of diameter 2r - 1:
    // 0 <= i, j <= r with 4(i^2 + j^2) < d <= 4((i+1)^2 + (j+1)^2). The ring is
    // walked along one axis, the other coordinate's range found directly, and
    // only offsets whose stroke can reach the bitmap are visited: a thick stroke
    // costs time for the part of it near the bitmap, not for r^2 offsets.
    long long r = (static_cast<long long>(thickness) + 1) / 2;
    long long d = (2 * r - 1) * (2 * r - 1);
    if (r < 0)
        return;
    struct Axis {
        long long lo, hi, size;
    };
    // the edge rounding of a clipped stroke may land one pixel beyond its
    // extent: leave two pixels of slack
    Axis xs{std::min(x0, x1) - 2LL, std::max(x0, x1) + 2LL, width};
    Axis ys{std::min(y0, y1) - 2LL, std::max(y0, y1) + 2LL, height};
    // offsets k (0 <= k <= r) that move [lo, hi] by sign * k onto [0, size - 1]
    auto window = [r](const Axis& a, int sign) {
        return sign > 0 ? std::make_pair(std::max(0LL, -a.hi), std::min(r, a.size - 1 - a.lo))
                        : std::make_pair(std::max(0LL, a.lo - a.size + 1), std::min(r, a.hi));
    };
    auto span = [&](const Axis& a) {
        auto p = window(a, 1), m = window(a, -1);
        return std::max(0LL, p.second - p.first + 1) + std::max(0LL, m.second - m.first + 1);
    };
    bool alongX = span(xs) < span(ys); // walk the axis with fewer offsets to visit
    const Axis& outer = alongX ? xs : ys;
    const Axis& inner = alongX ? ys : xs;
    for (int outerSign : {1, -1}) {
        auto wo = window(outer, outerSign);
        for (long long u = wo.first; u <= wo.second; ++u) {
            if (u == 0 && outerSign < 0)
                continue; // the same stroke as +0
            long long vEnd = std::min(countBelow(d - 4 * u * u), r + 1);
            long long vBegin = std::max(countBelow(d - 4 * (u + 1) * (u + 1)) - 1, 0LL);
            for (int innerSign : {1, -1}) {
                auto wi = window(inner, innerSign);
                long long first = std::max(vBegin, wi.first), last = std::min(vEnd - 1, wi.second);
                for (long long v = first; v <= last; ++v) {
                    if (v == 0 && innerSign < 0)
                        continue;
                    long long ox = alongX ? outerSign * u : innerSign * v;
                    long long oy = alongX ? innerSign * v : outerSign * u;
                    drawLine(*this, x0 + ox, y0 + oy, x1 + ox, y1 + oy, value);
                }
            }
        }
    }
}

void MonoBitmap::resize(int w, int h)
{
    MonoBitmap next(w, h);
    int cols = std::min(width, next.width);
    int rows = std::min(height, next.height);
    for (int y = 0; y < rows; ++y)
        copyBits(next.row(y), 0, row(y), 0, cols, false);
    *this = std::move(next);
}

void MonoBitmap::blit(int x, int y, const MonoBitmap& source, int sx, int sy, int w, int h, int op)
{
    if (op < 0 || op > 7)
        return;
    auto area = clipBlit(x, y, sx, sy, w, h, width, height, source.width, source.height);
    if (!area)
        return;
    RowOp combine = rowOperation(op);
    bool invert = op >= 4;
    // a blit within this bitmap onto lower rows runs from the last row up
    bool backwards = &source == this && area->sy < area->y;
    for (int k = 0; k < area->h; ++k) {
        int j = backwards ? area->h - 1 - k : k;
        combine(row(area->y + j), area->x, source.row(area->sy + j), area->sx, area->w, invert);
    }
}

void MonoBitmap::blitRows(int x, int y, const unsigned char* rows, int sx, int sy, int w, int h, int stride,
                          int op)
{
    if (op < 0 || op > 7 || !rows)
        return;
    // raw rows have no known size: bound only the bit and row numbers
    auto area = clipBlit(x, y, sx, sy, w, h, width, height, INT_MAX, INT_MAX);
    if (!area)
        return;
    RowOp combine = rowOperation(op);
    bool invert = op >= 4;
    for (int j = 0; j < area->h; ++j)
        combine(row(area->y + j), area->x, rows + std::int64_t(area->sy + j) * stride, area->sx, area->w,
                invert);
}

void MonoBitmap::rotateLeft()
{
    // (x, y) goes to (y, width - 1 - x): destination byte column k gathers source
    // rows 8k..8k+7, and source byte column b gives destination rows width-1-8b-s
    MonoBitmap next(height, width);
    for (int k = 0; k < next.bytesPerRow; ++k) {
        for (int b = 0; b < bytesPerRow; ++b) {
            std::uint64_t m = 0;
            for (int t = 0; t < 8; ++t) {
                int y = 8 * k + t;
                m = m << 8 | (y < height ? row(y)[b] : 0);
            }
            m = transpose8(m);
            for (int s = 0; s < 8; ++s) {
                int x = 8 * b + s;
                if (x < width)
                    next.row(width - 1 - x)[k] = static_cast<unsigned char>(m >> (56 - 8 * s));
            }
        }
    }
    *this = std::move(next);
}

void MonoBitmap::rotateRight()
{
    // (x, y) goes to (height - 1 - y, x): destination byte column k gathers source
    // rows height-1-8k-t, and source byte column b gives destination rows 8b+s
    MonoBitmap next(height, width);
    for (int k = 0; k < next.bytesPerRow; ++k) {
        for (int b = 0; b < bytesPerRow; ++b) {
            std::uint64_t m = 0;
            for (int t = 0; t < 8; ++t) {
                int y = height - 1 - 8 * k - t;
                m = m << 8 | (y >= 0 ? row(y)[b] : 0);
            }
            m = transpose8(m);
            for (int s = 0; s < 8; ++s) {
                int x = 8 * b + s;
                if (x < width)
                    next.row(x)[k] = static_cast<unsigned char>(m >> (56 - 8 * s));
            }
        }
    }
    *this = std::move(next);
}

void MonoBitmap::setBits(unsigned char* row, int x, int n)
{
    forRun(row, x, n,
           [](unsigned char byte, unsigned char mask) { return static_cast<unsigned char>(byte | mask); });
}

void MonoBitmap::clearBits(unsigned char* row, int x, int n)
{
    forRun(row, x, n,
           [](unsigned char byte, unsigned char mask) { return static_cast<unsigned char>(byte & ~mask); });
}

void MonoBitmap::invertBits(unsigned char* row, int x, int n)
{
    forRun(row, x, n,
           [](unsigned char byte, unsigned char mask) { return static_cast<unsigned char>(byte ^ mask); });
}

void MonoBitmap::copyBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                          bool invert)
{
    combineBits<CopyOp>(destination, dx, source, sx, n, invert);
}

void MonoBitmap::orBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                        bool invert)
{
    combineBits<OrOp>(destination, dx, source, sx, n, invert);
}

void MonoBitmap::xorBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                         bool invert)
{
    combineBits<XorOp>(destination, dx, source, sx, n, invert);
}

void MonoBitmap::andBits(unsigned char* destination, int dx, const unsigned char* source, int sx, int n,
                         bool invert)
{
    combineBits<AndOp>(destination, dx, source, sx, n, invert);
}

} // namespace qorhtml
