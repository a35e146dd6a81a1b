/*
 * Turns a recorded list of drawing calls into pixels by replaying it in order against a stack of
 * clips. paintDrawLog checks the size, makes a white picture and hands it to a Painter, whose run
 * sends each call to a shape routine or to the clip stack; drawLogPNG adds the encoding. Shapes
 * end up in fill or plot, which consult the top clip alone, so a clip has to be intersected with
 * the one below it before it is pushed. Colours travel inside the calls, so changes of colour or
 * font need no replay.
 */
#include "common/stub/draw_picture.h"

#include "common/image/png_io.h"
#include "common/stub/draw_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qorhtml {

namespace {

constexpr int kMaxSide = 16384;
// The side limit alone would admit 16384 x 16384; with this one, 16384 x 1024 is the largest
// picture of full width, exactly 2^24 pixels.
constexpr int64_t kMaxPixels = int64_t(1) << 24;
// Deeper clip pushes are counted but not kept (the walk nests them at most a few levels).
constexpr size_t kMaxClipLevels = 256;

// Red, green, blue and alpha from the high byte down, the order in which blend takes a colour
// apart; the low byte FF makes these opaque.
constexpr uint32_t kImageFill = 0xC8C8C8FFu;
constexpr uint32_t kImageEdge = 0x606060FFu;
constexpr uint32_t kBGImageFill = 0xD8E4FFFFu;
constexpr uint32_t kBorderImageEdge = 0x8080C0FFu;
constexpr uint32_t kScrollAreaEdge = 0x40A040FFu;

// One visible interval [x1, x2) per picture row: every clip the walk makes (rectangles, the inner
// area of a rounded box) has at most one per row.
struct Clip {
    // Indexed by picture row. An interval with x1 >= x2 is an empty row, which fill and plot pass
    // over without a special test.
    std::vector<std::pair<int, int>> rows;
};

class Painter {
public:
    Painter(matrix<RGBA>& picture, int w, int h) : picture_(picture), w_(w), h_(h)
    {
        // The bottom clip is the whole picture, so there is a top before the first push, and
        // intervals narrowed from it stay within the picture's columns.
        Clip full;
        full.rows.assign(static_cast<size_t>(h), {0, w});
        clips_.push_back(full);
    }

    void run(const DrawLog& log)
    {
        for (const DrawCall& c : log.calls) {
            switch (c.kind) {
            case DrawCall::kPushClip:
                pushRect(c.a, c.b, c.c, c.d);
                break;
            // Clips and paint masks share one stack, so either kind of pop undoes the latest push.
            case DrawCall::kPopClip:
            case DrawCall::kPopPaintMask:
                pop();
                break;
            case DrawCall::kLine:
                line(c.a, c.b, c.c, c.d, c.color);
                break;
            case DrawCall::kText:
                text(c);
                break;
            case DrawCall::kFillRect:
                fill(c.a, c.b, c.c, c.d, c.color);
                break;
            case DrawCall::kPushPaintMask:
                paintMask(c);
                break;
            case DrawCall::kImage:
                fill(c.a, c.b, c.c, c.d, kImageFill);
                outline(c.a, c.b, c.c, c.d, kImageEdge);
                break;
            case DrawCall::kBGImage:
                fill(c.a, c.b, c.c, c.d, kBGImageFill);
                break;
            case DrawCall::kBorderImage:
                outline(c.a, c.b, c.c, c.d, kBorderImageEdge);
                break;
            case DrawCall::kScrollArea:
                outline(c.a, c.b, c.c, c.d, kScrollAreaEdge);
                break;
            default:
                break;
            }
        }
    }

private:
    void plot(int64_t x, int64_t y, uint32_t color)
    {
        // The row is checked before it indexes the clip; the column needs no check of its own
        // because the interval lies within the picture.
        if (y < 0 || y >= h_)
            return;
        const auto& visible = clips_.back().rows[static_cast<size_t>(y)];
        if (x < visible.first || x >= visible.second)
            return;
        blend(picture_.at(static_cast<unsigned>(x), static_cast<unsigned>(y)), color);
    }

    // Blends over an opaque backdrop, where adding 127 rounds to nearest: black at alpha 128 over
    // white gives (0 + 255 * 127 + 127) / 255 = 127.
    static void blend(RGBA& p, uint32_t color)
    {
        const unsigned a = color & 0xFF;
        const unsigned r = color >> 24, g = (color >> 16) & 0xFF, b = (color >> 8) & 0xFF;
        p.r = static_cast<unsigned char>((r * a + p.r * (255 - a) + 127) / 255);
        p.g = static_cast<unsigned char>((g * a + p.g * (255 - a) + 127) / 255);
        p.b = static_cast<unsigned char>((b * a + p.b * (255 - a) + 127) / 255);
        p.a = 255;
    }

    void fill(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t color)
    {
        if ((color & 0xFF) == 0 || w <= 0 || h <= 0)
            return;
        // Cutting to the picture first keeps the row index valid and the loop short for a huge
        // rectangle; 64-bit sums keep y + h from overflowing.
        const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(y + h, h_);
        for (int64_t row = top; row < bottom; ++row) {
            const auto& visible = clips_.back().rows[static_cast<size_t>(row)];
            const int64_t from = std::max<int64_t>(x, visible.first),
                          to = std::min<int64_t>(x + w, visible.second);
            for (int64_t col = from; col < to; ++col)
                blend(picture_.at(static_cast<unsigned>(col), static_cast<unsigned>(row)), color);
        }
    }

    void outline(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t color)
    {
        if (w <= 0 || h <= 0)
            return;
        // The sides run between the top and bottom rows, so a corner is blended once. At h 1 or 2
        // their height is -1 or 0 and fill draws nothing.
        fill(x, y, w, 1, color);
        if (h > 1)
            fill(x, y + h - 1, w, 1, color);
        fill(x, y + 1, 1, h - 2, color);
        if (w > 1)
            fill(x + w - 1, y + 1, 1, h - 2, color);
    }

    void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t color)
    {
        if ((color & 0xFF) == 0)
            return;
        // Both end points belong to the line, hence the + 1: x 10 to 14 covers five pixels. Going
        // through fill also clips a long straight line in one step.
        if (y1 == y2) {
            fill(std::min(x1, x2), y1, std::llabs(x2 - x1) + 1, 1, color);
            return;
        }
        if (x1 == x2) {
            fill(x1, std::min(y1, y2), 1, std::llabs(y2 - y1) + 1, color);
            return;
        }
        // dy is kept negative for the error term, so dx - dy is the sum of both distances. The
        // loop below also steps through pixels outside the picture, and this sum bounds its work.
        const int64_t dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
        // a slanted line longer than the picture could hold is not drawn
        if (dx - dy > 4 * int64_t(w_ + h_))
            return;
        const int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        // A step in x adds dy to the error and a step in y adds dx; one turn may do both, which is
        // a diagonal step. From (0, 0) to (2, 1) the error starts at 1 and the pixels are (0, 0),
        // (1, 1), (2, 1).
        int64_t err = dx + dy;
        for (;;) {
            plot(x1, y1, color);
            if (x1 == x2 && y1 == y2)
                break;
            const int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x1 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y1 += sy;
            }
        }
    }

    // One box per code point: the advance wide (less a one-pixel gap), from the ascent to the descent.
    void text(const DrawCall& c)
    {
        // The call's y is the baseline. At size 12 and advance 6 the ascent is 9 and the descent
        // 3, so a box is 5 wide and covers rows y - 9 to y + 2.
        const int64_t advance = c.c, size = c.d;
        const int64_t ascent = size * 4 / 5, descent = size - ascent;
        int64_t pen = c.a;
        for (size_t i = 0; i < c.text.size(); ++i) {
            const unsigned char ch = static_cast<unsigned char>(c.text[i]);
            // A UTF-8 continuation byte belongs to the code point already drawn, so it neither
            // draws nor advances.
            if ((ch & 0xC0) == 0x80)
                continue;
            if (ch != ' ')
                fill(pen, int64_t(c.b) - ascent, advance > 1 ? advance - 1 : advance, ascent + descent,
                     c.color);
            pen += advance;
            if (pen > w_)
                break;
        }
    }

    void paintMask(const DrawCall& c)
    {
        // The border is drawn under the outer clip; once the inner area is pushed, it would be cut
        // away.
        const RoundedBox& box = *c.box;
        for (int part = 0; part < 4; ++part) {
            if ((c.colors[part] & 0xFF) == 0)
                continue;
            for (const RoundedBox::Segment& s : box.segments(part))
                line(s.x1, s.y1, s.x2, s.y2, c.colors[part]);
        }
        Clip next = clips_.back();
        if (c.inside) {
            // Rows that no inner rectangle reaches stay {0, 0} and so end up empty. A row holds
            // one interval, so a later rectangle on the same row replaces an earlier one.
            std::vector<std::pair<int, int>> inner(static_cast<size_t>(h_), {0, 0});
            for (const RoundedBox::Rect& r : box.inner_rects()) {
                const int64_t top = std::max<int64_t>(r.y, 0),
                              bottom = std::min<int64_t>(int64_t(r.y) + r.h, h_);
                for (int64_t y = top; y < bottom; ++y)
                    inner[static_cast<size_t>(y)] = {r.x, r.x + r.w};
            }
            for (size_t y = 0; y < next.rows.size(); ++y) {
                auto& v = next.rows[y];
                v = {std::max(v.first, inner[y].first), std::min(v.second, inner[y].second)};
            }
        }
        // Pushed even when the mask does not clip to the inside, so that its pop has something to
        // remove.
        push(next);
    }

    void pushRect(int64_t x, int64_t y, int64_t w, int64_t h)
    {
        Clip next = clips_.back();
        for (size_t row = 0; row < next.rows.size(); ++row) {
            auto& v = next.rows[row];
            if (int64_t(row) < y || int64_t(row) >= y + h || w <= 0)
                v = {0, 0};
            else
                v = {static_cast<int>(std::max<int64_t>(v.first, x)),
                     static_cast<int>(std::min<int64_t>(v.second, x + w))};
        }
        push(next);
    }

    void push(const Clip& clip)
    {
        // The limit includes the bottom clip. Past it, drawing goes on under the last clip kept.
        if (clips_.size() >= kMaxClipLevels) {
            ++dropped_;
            return;
        }
        clips_.push_back(clip);
    }

    void pop()
    {
        // Dropped pushes are the innermost ones, so their pops come first. A surplus pop leaves
        // the bottom clip in place.
        if (dropped_ > 0)
            --dropped_;
        else if (clips_.size() > 1)
            clips_.pop_back();
    }

    matrix<RGBA>& picture_;
    int w_, h_;
    std::vector<Clip> clips_;
    size_t dropped_ = 0;
};

} // namespace

bool paintDrawLog(matrix<RGBA>& picture, const DrawLog& log, int w, int h)
{
    // Emptied before the size check, so a refused size does not leave an old picture behind.
    picture.clear();
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels)
        return false;
    RGBA white;
    white.r = white.g = white.b = white.a = 255;
    picture = matrix<RGBA>(static_cast<unsigned>(w), static_cast<unsigned>(h), white);
    // The Painter holds a reference to the picture and indexes it by w and h, so the picture must
    // have its final size by now.
    Painter(picture, w, h).run(log);
    return true;
}

bool drawLogPNG(std::string& png, const DrawLog& log, int w, int h)
{
    png.clear();
    matrix<RGBA> picture;
    return paintDrawLog(picture, log, w, h) && writePNG(png, picture);
}

} // namespace qorhtml
