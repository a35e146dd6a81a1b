#include "prt/rendertext.h"

#include "common/base/encoding.h"
#include "common/base/log.h"
#include "common/image/mono_bitmap.h"
#include "prt/builtin_font.h"
#include "prt/font_face.h"
#include "prt/font_list.h"
#include "prt/freetype_calls.h"

#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace qorprt {

namespace {

constexpr const char* kLogSource = "src/prt/rendertext";

// The caches hold the characters 32..127.
constexpr unsigned kFirstCached = 32;
constexpr unsigned kLastCached = 127;
constexpr std::size_t kCachedCount = kLastCached - kFirstCached + 1;
// Cached glyph pixels: 32 rows of 4 bytes.
constexpr int kCachedSide = 32;
constexpr int kCachedStride = 4;
// A rendered glyph larger than this in either direction advances the pen but draws nothing:
// its bitmap would grow with the square of an arbitrary font size.
constexpr long kMaxGlyphSide = 4096;

// Stamp of an empty cache entry.
constexpr int16_t kEmpty = -1;

// Pen advance of a built-in glyph.
constexpr int kBuiltinAdvance = kBuiltinGlyphWidth;

// 26.6 fixed point to dots, rounding halves up and truncating toward zero.
int dots(FT_Pos value)
{
    const FT_Pos d = (value + 32) / 64;
    return static_cast<int>(std::clamp<FT_Pos>(d, INT_MIN, INT_MAX));
}

int saturate(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int widthClass(int style)
{
    return (style >> 4) & 0xF;
}

bool cachedCharacter(unsigned c)
{
    return c >= kFirstCached && c <= kLastCached;
}

std::size_t slot(unsigned c)
{
    return c - kFirstCached;
}

struct WidthEntry {
    int advance = 0;
    int16_t stamp = kEmpty;
};

// An ink box relative to the pen on the baseline, y upwards, with the advance.
struct Box {
    int advance = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
};

struct ExtentsEntry {
    Box box;
    int16_t stamp = kEmpty;
};

struct GlyphEntry {
    int8_t advance = 0;
    int8_t top = 0;
    uint8_t width = 0;
    uint8_t rows = 0;
    int16_t stamp = kEmpty;
    unsigned char pixels[kCachedSide * kCachedStride] = {};
};

// A rectangle of the bitmap in 64-bit numbers, so that pens and edges far outside cannot overflow.
struct Area {
    long long x = 0;
    long long y = 0;
    long long w = 0;
    long long h = 0;
};

// 1-bit rows of a rendered glyph, top row first.
struct GlyphImage {
    const unsigned char* rows = nullptr; // null: nothing to draw
    long long stride = 0;
    int width = 0;
    int height = 0;
    int top = 0;                          // bitmap top above the baseline
    int advance = 0;                      // in dots
    std::vector<unsigned char> converted; // rows made from a grey bitmap
};

// Raster operation of a glyph: or for ink, and with the inverted glyph for white.
int rasterOp(bool ink)
{
    return ink ? 1 : 7;
}

// Combines w x h dots of `rows` at (x, y) into the bitmap, cut to `clip` and to the bitmap.
void blitClipped(qorhtml::MonoBitmap& bitmap, long long x, long long y, const unsigned char* rows,
                 long long stride, int w, int h, int op, const Area& clip)
{
    if (!rows || w <= 0 || h <= 0)
        return;
    const long long x0 = std::max({x, clip.x, 0LL});
    const long long y0 = std::max({y, clip.y, 0LL});
    const long long x1 = std::min({x + w, clip.x + clip.w, static_cast<long long>(bitmap.width)});
    const long long y1 = std::min({y + h, clip.y + clip.h, static_cast<long long>(bitmap.height)});
    if (x0 >= x1 || y0 >= y1)
        return;
    const unsigned char* first = rows + (y0 - y) * stride;
    bitmap.blitRows(static_cast<int>(x0), static_cast<int>(y0), first, static_cast<int>(x0 - x), 0,
                    static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), static_cast<int>(stride), op);
}

// True when the ink box placed at the pen misses the rectangle (an empty box always does).
bool misses(const Box& box, long long pen, long long baseline, const Area& clip)
{
    const long long left = pen + box.left;
    const long long right = pen + box.right;
    const long long top = baseline - box.top;
    const long long bottom = baseline - box.bottom;
    return left >= right || top >= bottom || right <= clip.x || left >= clip.x + clip.w || bottom <= clip.y ||
           top >= clip.y + clip.h;
}

} // namespace

struct TextRenderer::State {
    FreeTypeCalls calls{};
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string family;
    int size = 0;
    int style = 0;
    std::array<WidthEntry, kCachedCount> widths;
    std::array<ExtentsEntry, kCachedCount> extents;
    std::array<GlyphEntry, kCachedCount> glyphs;

    bool valid(int16_t stamp) const { return stamp >= 0 && stamp == size; }
    // Entries carry the size as a 16-bit stamp: larger sizes are measured afresh every time.
    bool cacheable() const { return size >= 0 && size <= INT16_MAX; }

    void emptyCaches()
    {
        for (auto& e : widths)
            e.stamp = kEmpty;
        for (auto& e : extents)
            e.stamp = kEmpty;
        for (auto& e : glyphs)
            e.stamp = kEmpty;
    }

    void releaseFace()
    {
        if (face)
            FT_Done_Face(face);
        face = nullptr;
    }

    // Width classes 1 and 9 scale a normal face to half and double width.
    FT_Error setSize(int newSize, int newStyle)
    {
        const FT_F26Dot6 height = static_cast<FT_F26Dot6>(newSize) * 64;
        switch (widthClass(newStyle)) {
        case 1:
            return FT_Set_Char_Size(face, 0, height, 36, 72);
        case 9:
            return FT_Set_Char_Size(face, 0, height, 144, 72);
        default:
            return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(newSize));
        }
    }

    bool fullLoad(const std::string& newFamily, int newSize, int newStyle)
    {
        emptyCaches();
        family = newFamily;
        size = newSize;
        style = newStyle;
        if (!library)
            return false;
        // the scaled widths are made from a face of normal width
        const int wc = widthClass(newStyle);
        const unsigned lookup = static_cast<unsigned>(wc == 1 || wc == 9 ? newStyle & ~0xF0 : newStyle);
        std::string path;
        int index = 0;
        if (!find_font_file(path, index, newFamily, lookup))
            return false;
        if (calls.new_face(library, path.c_str(), index, &face) != 0) {
            face = nullptr;
            return false;
        }
        if (setSize(newSize, newStyle) != 0) {
            releaseFace();
            return false;
        }
        return true;
    }

    bool fullReload(const std::string& newFamily, int newSize, int newStyle)
    {
        releaseFace();
        family.clear();
        size = 0;
        style = 0;
        return fullLoad(newFamily, newSize, newStyle);
    }

    bool loadDefault(unsigned c) { return calls.load_char(face, c, FT_LOAD_DEFAULT) == 0; }

    // Advance and outline box of a glyph just loaded; nothing when the box cannot be measured.
    std::optional<Box> slotBox() const
    {
        FT_BBox bbox{};
        if (FT_Outline_Get_BBox(&face->glyph->outline, &bbox) != 0)
            return std::nullopt;
        return Box{dots(face->glyph->advance.x), dots(bbox.xMin), dots(bbox.xMax), dots(bbox.yMin),
                   dots(bbox.yMax)};
    }

    void storeBox(unsigned c, const Box& box)
    {
        if (cachedCharacter(c) && cacheable())
            extents[slot(c)] = {box, static_cast<int16_t>(size)};
    }

    // The glyph as a monochrome bitmap; nothing when it does not load or render.
    std::optional<GlyphImage> render(unsigned c)
    {
        // loading, then rendering what was loaded, gives the dots of a rendering load while the
        // glyph's size can be checked in between
        if (calls.load_char(face, c, FT_LOAD_MONOCHROME) != 0)
            return std::nullopt;
        FT_GlyphSlot glyph = face->glyph;
        GlyphImage image;
        image.advance = dots(glyph->advance.x);
        if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (glyph->metrics.width / 64 >= kMaxGlyphSide || glyph->metrics.height / 64 >= kMaxGlyphSide)
                return image;
            if (FT_Render_Glyph(glyph, FT_RENDER_MODE_MONO) != 0)
                return std::nullopt;
        }
        const FT_Bitmap& bitmap = glyph->bitmap;
        image.top = glyph->bitmap_top;
        if (!bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0 || bitmap.width > kMaxGlyphSide ||
            bitmap.rows > kMaxGlyphSide)
            return image;
        image.width = static_cast<int>(bitmap.width);
        image.height = static_cast<int>(bitmap.rows);
        // a negative pitch means the rows run upwards from the end of the buffer
        const long long pitch = bitmap.pitch;
        const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer + (-pitch) * (image.height - 1);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            image.rows = top;
            image.stride = pitch;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // bitmap strikes may come as grey levels: half coverage is ink
            const int stride = (image.width + 7) / 8;
            image.converted.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height),
                                   0);
            for (int j = 0; j < image.height; ++j) {
                const unsigned char* in = top + j * pitch;
                unsigned char* out = image.converted.data() + static_cast<std::size_t>(j) * stride;
                for (int i = 0; i < image.width; ++i) {
                    if (in[i] >= 128)
                        out[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
                }
            }
            image.rows = image.converted.data();
            image.stride = stride;
        }
        return image;
    }

    // Keeps a rendered glyph of at most 32 x 32 dots whose numbers fit the entry.
    void storeGlyph(unsigned c, const GlyphImage& image)
    {
        if (!cachedCharacter(c) || !cacheable() || image.width > kCachedSide || image.height > kCachedSide ||
            image.advance < INT8_MIN || image.advance > INT8_MAX || image.top < INT8_MIN ||
            image.top > INT8_MAX)
            return;
        if (image.height > 0 && !image.rows)
            return;
        GlyphEntry& entry = glyphs[slot(c)];
        entry.advance = static_cast<int8_t>(image.advance);
        entry.top = static_cast<int8_t>(image.top);
        entry.width = static_cast<uint8_t>(image.width);
        entry.rows = static_cast<uint8_t>(image.height);
        std::memset(entry.pixels, 0, sizeof entry.pixels);
        const std::size_t bytes = static_cast<std::size_t>((image.width + 7) / 8);
        for (int j = 0; j < image.height; ++j)
            std::memcpy(entry.pixels + j * kCachedStride, image.rows + j * image.stride, bytes);
        entry.stamp = static_cast<int16_t>(size);
    }
};

TextRenderer::TextRenderer() : TextRenderer(freetype_calls()) {}

TextRenderer::TextRenderer(const FreeTypeCalls& calls) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.calls = calls;
    if (s.calls.init_library(&s.library) != 0) {
        // printing goes on with the built-in font rather than ending the process
        s.library = nullptr;
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogEmerg,
                        "Failed to init FreeType2, using the built-in font\n");
    }
    s.emptyCaches();
}

TextRenderer::~TextRenderer()
{
    state_->releaseFace();
    if (state_->library)
        FT_Done_FreeType(state_->library);
}

bool TextRenderer::select_font(const std::string& family, int size, int style)
{
    State& s = *state_;
    if (family != s.family)
        return s.fullReload(family, size, style);
    if (size == s.size) {
        // also when that selection failed: it is not tried again
        if (style == s.style)
            return true;
        return s.fullReload(family, size, style);
    }
    if (!s.face)
        return s.fullLoad(family, size, style);
    if (style != s.style)
        return s.fullReload(family, size, style);
    s.emptyCaches();
    if (s.setSize(size, style) != 0) {
        s.releaseFace();
        return false;
    }
    s.size = size;
    return true;
}

void TextRenderer::draw_text(qorhtml::MonoBitmap& bitmap, const std::string& text, int x, int y, bool ink)
{
    State& s = *state_;
    const std::u16string units = qorhtml::utf8ToWide(text);
    const Area whole{0, 0, bitmap.width, bitmap.height};
    const int op = rasterOp(ink);
    long long pen = x;
    if (!s.face) {
        for (const char16_t c : units) {
            blitClipped(bitmap, pen, static_cast<long long>(y) - kBuiltinBaselineRow, builtin_glyph(c), 1,
                        kBuiltinGlyphWidth, kBuiltinGlyphRows, op, whole);
            pen += kBuiltinAdvance;
        }
        return;
    }
    for (const char16_t c : units) {
        if (cachedCharacter(c) && s.valid(s.glyphs[slot(c)].stamp)) {
            const GlyphEntry& g = s.glyphs[slot(c)];
            blitClipped(bitmap, pen, static_cast<long long>(y) - g.top, g.pixels, kCachedStride, g.width,
                        g.rows, op, whole);
            pen += g.advance;
            continue;
        }
        const std::optional<GlyphImage> image = s.render(c);
        if (!image)
            continue;
        // placed at the pen: the glyph's left bearing is not applied here
        blitClipped(bitmap, pen, static_cast<long long>(y) - image->top, image->rows, image->stride,
                    image->width, image->height, op, whole);
        pen += image->advance;
        s.storeGlyph(c, *image);
    }
}

void TextRenderer::draw_text(qorhtml::MonoBitmap& bitmap, const std::string& text, int x, int y, bool ink,
                             int clipX, int clipY, int clipW, int clipH)
{
    State& s = *state_;
    const std::u16string units = qorhtml::utf8ToWide(text);
    const Area clip{clipX, clipY, clipW, clipH};
    const long long clipRight = clip.x + clip.w;
    const long long baseline = y;
    const int op = rasterOp(ink);
    long long pen = x;
    if (!s.face) {
        for (const char16_t c : units) {
            // cells left of the rectangle's right edge only: the rest cannot show
            if (pen >= clipRight)
                break;
            blitClipped(bitmap, pen, baseline - kBuiltinBaselineRow, builtin_glyph(c), 1, kBuiltinGlyphWidth,
                        kBuiltinGlyphRows, op, clip);
            pen += kBuiltinAdvance;
        }
        return;
    }
    for (const char16_t c : units) {
        if (cachedCharacter(c) && s.valid(s.extents[slot(c)].stamp) && s.valid(s.glyphs[slot(c)].stamp)) {
            const Box& box = s.extents[slot(c)].box;
            const GlyphEntry& g = s.glyphs[slot(c)];
            if (misses(box, pen, baseline, clip)) {
                pen += g.advance;
                continue;
            }
            blitClipped(bitmap, pen + box.left, baseline - g.top, g.pixels, kCachedStride, g.width, g.rows,
                        op, clip);
            pen += g.advance;
            if (pen > clipRight)
                break;
            continue;
        }
        if (!s.loadDefault(c))
            continue;
        const std::optional<Box> box = s.slotBox();
        if (!box)
            continue;
        s.storeBox(c, *box);
        if (misses(*box, pen, baseline, clip)) {
            pen += box->advance;
            continue;
        }
        const std::optional<GlyphImage> image = s.render(c);
        if (!image)
            continue;
        // placed by its ink box, as it is once cached: the rounded bearing may lie a dot to the
        // left, and a glyph cut by a band edge would come out with its parts shifted
        blitClipped(bitmap, pen + box->left, baseline - image->top, image->rows, image->stride, image->width,
                    image->height, op, clip);
        pen += image->advance;
        s.storeGlyph(c, *image);
        if (pen > clipRight)
            break;
    }
}

int TextRenderer::text_width(const std::string& text)
{
    State& s = *state_;
    const std::u16string units = qorhtml::utf8ToWide(text);
    if (!s.face)
        return saturate(static_cast<long long>(units.size()) * kBuiltinAdvance);
    long long width = 0;
    for (const char16_t c : units) {
        if (cachedCharacter(c) && s.valid(s.widths[slot(c)].stamp)) {
            width += s.widths[slot(c)].advance;
            continue;
        }
        if (!s.loadDefault(c))
            continue;
        const int advance = dots(s.face->glyph->advance.x);
        if (cachedCharacter(c) && s.cacheable())
            s.widths[slot(c)] = {advance, static_cast<int16_t>(s.size)};
        width += advance;
    }
    return saturate(width);
}

void TextRenderer::text_extents(const std::string& text, int& x, int& y, int& w, int& h)
{
    State& s = *state_;
    const std::u16string units = qorhtml::utf8ToWide(text);
    x = y = w = h = 0;
    if (units.empty())
        return;
    if (!s.face) {
        w = saturate(static_cast<long long>(units.size()) * kBuiltinAdvance);
        h = kBuiltinGlyphRows;
        return;
    }
    long long pen = 0;
    long long left = 0;
    long long width = 0;
    long long top = 0;
    long long lowest = 0;
    bool first = true;
    for (const char16_t c : units) {
        Box box;
        if (cachedCharacter(c) && s.valid(s.extents[slot(c)].stamp)) {
            box = s.extents[slot(c)].box;
        } else {
            if (!s.loadDefault(c))
                continue;
            const std::optional<Box> measured = s.slotBox();
            if (!measured) {
                pen += dots(s.face->glyph->advance.x);
                continue;
            }
            box = *measured;
            s.storeBox(c, box);
        }
        if (first) {
            left = box.left;
            first = false;
        }
        width = pen + box.right - left;
        top = std::min<long long>(top, -box.top);
        lowest = std::max<long long>(lowest, -box.bottom);
        pen += box.advance;
    }
    x = saturate(left);
    y = saturate(top);
    w = saturate(width);
    h = saturate(lowest - top);
}

int TextRenderer::height() const
{
    const State& s = *state_;
    return s.face ? dots(s.face->size->metrics.height) : kBuiltinGlyphRows;
}

int TextRenderer::descent() const
{
    const State& s = *state_;
    if (!s.face)
        return 2;
    // rounded with minus 32, not plus: the printed layouts are measured with this descent
    return static_cast<int>((-s.face->size->metrics.descender - 32) / 64);
}

bool TextRenderer::has_face() const
{
    return state_->face != nullptr;
}

} // namespace qorprt
