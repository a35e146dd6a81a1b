// Blits, rotations and fills checked against numpy, which computes the same
// operations on unpacked bit arrays (np.unpackbits / np.packbits use our bit
// order: bit 7 of a byte is the leftmost pixel, rows padded to whole bytes).
#include "common/image/mono_bitmap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using qorhtml::MonoBitmap;

namespace {

// Answers each request line with one line of hex, using "-" for no bytes because split() would
// lose an empty field. For a blit, i0 and i1 clip the columns against both bitmaps: x = -3 with sx
// = 0 gives i0 = 3, so source column 3 lands in column 0. Operations 0 to 3 are copy, or, xor and
// and; 4 to 7 do the same with the source inverted; others change nothing. Fill modes 0 and 1 also
// set the padding, while mode 2 flips real pixels only.
const char* const kOracle = R"PY(
import sys
import numpy as np

def load(w, h, text):
    raw = bytes.fromhex(text) if text != '-' else b''
    a = np.frombuffer(raw, dtype=np.uint8).reshape(h, (w + 7) // 8)
    return np.unpackbits(a, axis=1)

def dump(pixels):
    return np.packbits(pixels, axis=1).tobytes().hex() or '-'

for line in sys.stdin:
    f = line.split()
    kind = f[0]
    if kind == 'blit':
        w, h = int(f[1]), int(f[2])
        dst = load(w, h, f[3])
        self_blit = f[4] == 'self'
        sw, sh = (w, h) if self_blit else (int(f[5]), int(f[6]))
        src = dst.copy() if self_blit else load(sw, sh, f[7])
        x, y, sx, sy, bw, bh, op = map(int, f[8:15])
        i0, i1 = max(0, -x, -sx), min(bw, w - x, sw - sx)
        j0, j1 = max(0, -y, -sy), min(bh, h - y, sh - sy)
        if 0 <= op <= 7 and i0 < i1 and j0 < j1:
            s = src[sy + j0:sy + j1, sx + i0:sx + i1]
            d = dst[y + j0:y + j1, x + i0:x + i1]
            if op >= 4:
                s = 1 - s
            dst[y + j0:y + j1, x + i0:x + i1] = [s, d | s, d ^ s, d & s][op & 3]
        print(dump(dst))
    elif kind in ('left', 'right'):
        w, h = int(f[1]), int(f[2])
        pixels = load(w, h, f[3])[:, :w]
        print(dump(np.rot90(pixels, 1 if kind == 'left' else -1)))
    elif kind == 'fill':
        w, h = int(f[1]), int(f[2])
        dst = load(w, h, f[3])
        mode = int(f[4])
        if dst.size:
            if mode == 0:
                dst[:, :] = 0
            elif mode == 1:
                dst[:, :] = 1
            elif mode == 2:
                dst[:, :w] ^= 1
        print(dump(dst))
    elif kind == 'rect':
        w, h = int(f[1]), int(f[2])
        dst = load(w, h, f[3])
        x, y, rw, rh, mode = map(int, f[4:9])
        x0, x1 = max(x, 0), min(x + rw, w)
        y0, y1 = max(y, 0), min(y + rh, h)
        if mode in (0, 1, 2) and x0 < x1 and y0 < y1:
            part = dst[y0:y1, x0:x1]
            dst[y0:y1, x0:x1] = [0 * part, 0 * part + 1, part ^ 1][mode]
        print(dump(dst))
)PY";

// A fixed pseudo-random sequence, so that failures repeat.
class Random {
public:
    // Needs n above 0, as it is used as a divisor. between() includes both ends and needs lo <=
    // hi.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    std::uint64_t next()
    {
        // The multiplication wraps at 64 bits, which is well defined for unsigned numbers. The
        // shift keeps the upper 31 bits, because the low bits of such a generator repeat after
        // short periods.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 33;
    }
    // The start value is fixed, so the cases depend on the order of the draws: adding one draw
    // changes all the cases after it.
    std::uint64_t state_ = 0x5eed;
};

std::string hex(const MonoBitmap& b)
{
    return b.bits.empty() ? "-" : qortest::hexBytes(b.bits.data(), b.bits.size());
}

// Random pixels and random padding: padding must come out as numpy keeps it.
MonoBitmap randomBitmap(Random& random, int maxWidth, int maxHeight)
{
    MonoBitmap b(random.between(1, maxWidth), random.between(1, maxHeight));
    for (auto& byte : b.bits)
        byte = static_cast<unsigned char>(random.below(256));
    return b;
}

// Writes the four fields that all requests begin with; the caller appends the rest.
std::string header(const char* kind, const MonoBitmap& b)
{
    std::ostringstream s;
    s << kind << ' ' << b.width << ' ' << b.height << ' ' << hex(b);
    return s.str();
}

struct Case {
    std::string request; // one line for the oracle
    std::string got;     // our result as hex
};

TEST(MonoBitmapOracle, BlitsRotationsAndFillsMatchNumpy)
{
    Random random;
    std::vector<Case> cases;

    for (int i = 0; i < 800; ++i) {
        // wide rows now and then, so that whole-byte middles are exercised
        int maxWidth = i % 5 == 0 ? 200 : 40;
        MonoBitmap dst = randomBitmap(random, maxWidth, 10);
        bool self = random.below(4) == 0;
        MonoBitmap other = randomBitmap(random, maxWidth, 10);
        // For a blit within one bitmap the source is dst itself, so the rectangle below is drawn
        // from the right dimensions.
        const MonoBitmap& src = self ? dst : other;
        int sx, sy, w, h;
        if (random.below(4) != 0) { // a source rectangle inside the source
            sx = random.below(src.width);
            sy = random.below(src.height);
            w = random.between(0, src.width - sx);
            h = random.between(0, src.height - sy);
        } else {
            // These ranges include negative origins and sizes and ones past the edge. The blit
            // must clip them, and a negative width or height must leave the bitmap as it was.
            sx = random.between(-4, src.width + 2);
            sy = random.between(-3, src.height + 1);
            w = random.between(-2, src.width + 4);
            h = random.between(-2, src.height + 3);
        }
        // Runs from 3 pixels beyond the left edge, where nothing overlaps, to 2 past the right
        // edge.
        int x = random.between(-w - 3, dst.width + 2);
        int y = random.between(-h - 2, dst.height + 1);
        // 8 and 9 are no valid operations and must leave the destination unchanged.
        int op = random.between(0, 9);

        std::ostringstream request;
        // The request has to be written before the blit, which overwrites dst. The filler "0 0 -"
        // after self keeps the numbers that follow in the same field positions for both kinds.
        request << header("blit", dst) << ' ';
        if (self)
            request << "self 0 0 -";
        else
            request << "other " << src.width << ' ' << src.height << ' ' << hex(src);
        request << ' ' << x << ' ' << y << ' ' << sx << ' ' << sy << ' ' << w << ' ' << h << ' ' << op;
        // Source and destination may overlap here. The oracle reads from a copy taken beforehand,
        // so the blit must not read pixels it has already written.
        if (self)
            dst.blit(x, y, dst, sx, sy, w, h, op);
        else
            dst.blit(x, y, other, sx, sy, w, h, op);
        cases.push_back({request.str(), hex(dst)});
    }

    for (int i = 0; i < 200; ++i) {
        // Wide bitmaps, up to 100 columns, fall on even i and turn left; tall ones fall on odd i
        // and turn right.
        MonoBitmap b = randomBitmap(random, i % 4 == 0 ? 100 : 30, i % 4 == 1 ? 100 : 30);
        bool left = i % 2 == 0;
        std::string request = header(left ? "left" : "right", b);
        if (left)
            b.rotateLeft();
        else
            b.rotateRight();
        cases.push_back({request, hex(b)});
    }

    for (int i = 0; i < 40; ++i) {
        MonoBitmap b = randomBitmap(random, 30, 5);
        // Mode 3 is no fill at all, and the bitmap must come back unchanged.
        int mode = random.between(0, 3);
        std::string request = header("fill", b) + ' ' + std::to_string(mode);
        b.fill(mode);
        cases.push_back({request, hex(b)});
    }

    for (int i = 0; i < 300; ++i) {
        MonoBitmap b = randomBitmap(random, 50, 8);
        // Negative sizes and rectangles partly or wholly outside are meant: the fill must clip to
        // the bitmap and not touch the padding.
        int w = random.between(-2, b.width + 4), h = random.between(-2, b.height + 3);
        int x = random.between(-w - 3, b.width + 1), y = random.between(-h - 2, b.height + 1);
        int mode = random.between(0, 3);
        std::ostringstream request;
        request << header("rect", b) << ' ' << x << ' ' << y << ' ' << w << ' ' << h << ' ' << mode;
        b.fillRect(x, y, w, h, mode);
        cases.push_back({request.str(), hex(b)});
    }

    // All 1340 requests go to a single Python process, so the interpreter and numpy load once.
    std::string input;
    for (const Case& c : cases)
        input += c.request + '\n';
    qortest::ProcessResult oracle = qortest::runPython(kOracle, input);
    ASSERT_EQ(oracle.status, 0) << oracle.out;

    std::istringstream lines(oracle.out);
    std::string want;
    // Declared outside the loop because its final value tells how many answers came back. Answers
    // are matched to cases by order alone.
    size_t i = 0;
    for (; i < cases.size() && std::getline(lines, want); ++i)
        EXPECT_EQ(cases[i].got, want) << "case " << i << ": " << cases[i].request;
    EXPECT_EQ(i, cases.size()) << "the oracle answered fewer cases";
}

} // namespace
