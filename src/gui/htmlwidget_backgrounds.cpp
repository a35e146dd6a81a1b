// Backgrounds on screen: the background-image values "url(...)" and "linear-gradient(...)", the
// picture's size, position and tiles, and gradients line by line, only within the clip.
#include "gui/htmlwidget_backgrounds.h"

#include "common/geometry/image_tiles.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/picture_pixels.h"
#include "gui/widgets/clip_stack.h"

#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>

namespace qorgui {

namespace {

constexpr const char kUrl[] = "url(";
constexpr const char kGradient[] = "linear-gradient(";

bool startsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so an empty value matches neither form. The
    // match is exact: a leading space or a capital letter also fails.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The clip the drawing keeps to: the rectangle pushed for it, as the stack computed it.
struct ScopedClip {
    ScopedClip(int x, int y, int w, int h) { ClipStack::push(x, y, w, h); }
    // Popping in the destructor keeps push and pop paired on every early return of draw.
    ~ScopedClip() { ClipStack::pop(); }
};

} // namespace

// A value of neither form, a reference or gradient that does not parse, and a picture that cannot
// be loaded all give null, so the result must be tested.
boost::shared_ptr<HtmlWidget::BGImage> HtmlWidget::create_bg_image(const std::string& value)
{
    if (startsWith(value, kUrl)) {
        const std::optional<std::string> ref = qorhtml::url_reference(value.c_str());
        if (!ref)
            return boost::shared_ptr<BGImage>();
        boost::shared_ptr<Fl_Image> picture = load_image(resolve_path(*ref));
        if (!picture)
            return boost::shared_ptr<BGImage>();
        return boost::shared_ptr<BGImage>(new HtmlBGImage(std::move(picture)));
    }
    if (startsWith(value, kGradient))
        if (const std::optional<qorhtml::LinearGradient> gradient = qorhtml::parse_linear_gradient(value))
            return boost::shared_ptr<BGImage>(new HtmlBGImage(*gradient));
    return boost::shared_ptr<BGImage>();
}

HtmlWidget::HtmlBGImage::HtmlBGImage(boost::shared_ptr<Fl_Image> picture) : picture(std::move(picture))
{
    repeat = 3;
}

HtmlWidget::HtmlBGImage::HtmlBGImage(const qorhtml::LinearGradient& gradient)
    : stops(gradient.stops), angle(gradient.angle)
{
    repeat = 3;
}

HtmlWidget::HtmlBGImage::~HtmlBGImage() = default;

bool HtmlWidget::HtmlBGImage::needs_fill() const
{
    if (!picture)
        return false;
    // Unless it repeats both ways, the tiles can leave part of the box bare, so even an opaque
    // picture asks for the colour.
    if (repeat != 3)
        return true;
    if (const auto* animation = dynamic_cast<const Animated_GIF_Image*>(picture.get()))
        return animation->has_alpha();
    // In the toolkit, depths 2 and 4 are grey and RGB with an alpha channel.
    return picture->d() == 2 || picture->d() == 4;
}

int HtmlWidget::HtmlBGImage::image_width() const
{
    return picture ? picture->w() : 0;
}

int HtmlWidget::HtmlBGImage::image_height() const
{
    return picture ? picture->h() : 0;
}

void HtmlWidget::HtmlBGImage::draw(int cx, int cy, int cw, int ch)
{
    ScopedClip clip(cx, cy, cw, ch);
    ClipRect view;
    if (!clip_in_force(view))
        return;
    // Both painters cast coordinates from this rectangle to int, so it is clamped first and the
    // empty test judges the clamped result.
    view = clamp_to_toolkit(view);
    if (view.empty())
        return;
    // A picture without width or height stays out of the tile arithmetic. Its stops are empty too,
    // so nothing is painted.
    if (picture && picture->w() > 0 && picture->h() > 0)
        draw_picture(view);
    else if (stops.size() >= 2)
        draw_gradient(view);
}

void HtmlWidget::HtmlBGImage::draw_picture(const ClipRect& view)
{
    qorhtml::BackgroundPlacement placement;
    placement.x = x;
    placement.y = y;
    placement.w = w;
    placement.h = h;
    placement.zoom = zoom;
    placement.size_mode = size_mode;
    placement.size_w = size_w;
    placement.size_h = size_h;
    placement.repeat = repeat;
    placement.pos_x = pos_x;
    placement.pos_y = pos_y;
    const qorhtml::BackgroundTiles tiles =
        qorhtml::background_tiles(placement, picture->w(), picture->h(), view.x, view.y, view.w, view.h);
    const int64_t dw = tiles.size.w, dh = tiles.size.h;
    if (tiles.columns.count <= 0 || tiles.rows.count <= 0)
        return;
    const bool natural = dw == picture->w() && dh == picture->h();
    // The converted pixels are kept for the life of this object, so code that replaces picture
    // must also reset them. At natural size they are not needed.
    if (!natural && !pixels_)
        pixels_ = rgb_pixels(*picture);
    // A tile no larger than the view is scaled once and drawn in every place; a larger one only
    // over its part in view, so no copy is larger than the clip.
    std::unique_ptr<Fl_RGB_Image> whole;
    if (!natural && pixels_ && dw <= view.w && dh <= view.h)
        whole = scaled_window(*pixels_, dw, dh, 0, 0, int(dw), int(dh));
    for (int64_t row = 0; row < tiles.rows.count; ++row)
        for (int64_t column = 0; column < tiles.columns.count; ++column) {
            // Tile positions stay in 64 bits, since an offset times a large scaled size could
            // overflow int; only the part cut to the view is narrowed.
            const ClipRect tile{tiles.columns.first + column * dw, tiles.rows.first + row * dh, dw, dh};
            const ClipRect part = intersect(tile, view);
            if (part.empty())
                continue;
            const int px = int(part.x), py = int(part.y), pw = int(part.w), ph = int(part.h);
            // The offset is where the visible part starts inside the tile: a 50-wide tile at -20
            // in a view starting at 0 gives ox 20 and pw 30.
            const int ox = int(part.x - tile.x), oy = int(part.y - tile.y);
            if (natural)
                picture->draw(px, py, pw, ph, ox, oy);
            else if (whole)
                whole->draw(px, py, pw, ph, ox, oy);
            else if (pixels_)
                draw_scaled_part(*pixels_, tile.x, tile.y, dw, dh);
        }
}

void HtmlWidget::HtmlBGImage::draw_gradient(const ClipRect& view)
{
    const int d = qorhtml::gradient_direction(angle);
    const bool horizontal = d & 1;
    // This is the index of the last pixel, not a count: a height of 100 gives 99, one pixel gives
    // 0, and an empty box gives -1 and returns.
    const int64_t length = int64_t(horizontal ? w : h) - 1;
    if (length < 0)
        return;
    const std::vector<int64_t> positions = qorhtml::gradient_positions(stops, length);
    // pixel i of the gradient lies at from + i * sign; only the steps inside the clip are drawn
    const int64_t low = horizontal ? view.x : view.y, high = low + (horizontal ? view.w : view.h);
    const int64_t near = horizontal ? x : y;
    const bool forward = d == 1 || d == 2;
    // A reversed gradient counts from the far edge: with y 10 and length 99, pixel 0 lies at 109
    // and pixel 99 at 10.
    const int64_t from = forward ? near : near + length;
    int64_t first, last;
    // For that box and a clip covering rows 40 to 59, the forward case gives steps 30 to 49 and
    // the reversed one 50 to 69. A clip that misses the box leaves first above last, and the loop
    // does not run.
    if (forward) {
        first = std::max<int64_t>(0, low - from);
        last = std::min<int64_t>(length, high - 1 - from);
    } else {
        first = std::max<int64_t>(0, from - (high - 1));
        last = std::min<int64_t>(length, from - low);
    }
    for (int64_t i = first; i <= last; ++i) {
        // every black, whatever its alpha, is the colour-map entry 0 (an alpha byte would name a map entry)
        const uint32_t color = qorhtml::gradient_color(stops, positions, i);
        fl_color((color & 0xFFFFFF00u) == 0 ? 0 : Fl_Color(color));
        const int at = int(forward ? from + i : from - i);
        // Each line crosses the whole view, not just the box, and its end coordinate is inclusive,
        // hence the -1.
        if (horizontal)
            fl_yxline(at, int(view.y), int(view.y + view.h - 1));
        else
            fl_xyline(int(view.x), at, int(view.x + view.w - 1));
    }
}

} // namespace qorgui
