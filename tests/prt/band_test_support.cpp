/*
 * Turns bitmaps into text rows and dot counts that tests can compare, paints expected bitmaps from
 * rectangles, and packs picture bytes into data URLs.
 */
#include "prt/band_test_support.h"

#include "common/base/base64.h"

namespace qorprt::test {

std::vector<std::string> art(const qorhtml::MonoBitmap& bitmap)
{
    return art(bitmap, 0, 0, bitmap.width, bitmap.height);
}

// Rows count from the region's own corner, so rows[0][0] is the dot at (x, y).
std::vector<std::string> art(const qorhtml::MonoBitmap& bitmap, int x, int y, int w, int h)
{
    std::vector<std::string> rows;
    for (int j = y; j < y + h; ++j) {
        std::string row;
        for (int i = x; i < x + w; ++i)
            row += bitmap.getPixel(i, j) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

qorhtml::MonoBitmap blackRects(int w, int h, const std::vector<Rect>& rects)
{
    qorhtml::MonoBitmap b(w, h);
    for (const Rect& r : rects)
        b.fillRect(r.x, r.y, r.w, r.h, 1);
    return b;
}

int countDots(const qorhtml::MonoBitmap& bitmap)
{
    int n = 0;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            n += bitmap.getPixel(x, y);
    return n;
}

std::string dataUrl(const std::string& type, const std::string& bytes)
{
    // Room for 4 characters per started group of 3 bytes, plus one spare: 4 bytes give 4 * 6 / 3 +
    // 1 = 9 for 8 characters.
    std::string text(4 * (bytes.size() + 2) / 3 + 1, '\0');
    const int n = qorhtml::base64Encode(bytes.data(), int(bytes.size()), &text[0], int(text.size()));
    // A negative result leaves the payload empty instead of keeping the zero-filled buffer.
    text.resize(n < 0 ? 0 : std::size_t(n));
    return "data:image/" + type + ";base64," + text;
}

} // namespace qorprt::test
