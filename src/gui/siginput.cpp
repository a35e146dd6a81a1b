#include "gui/siginput.h"

#include "common/base/saturate.h"
#include "gui/widgets/clip_stack.h"
#include "gui/widgets/paint_mask.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qorgui {

namespace {

// Coordinates the toolkit can draw at (X11 takes 16-bit ones).
constexpr int64_t kToolkitMin = -32768;
constexpr int64_t kToolkitMax = 32767;

bool in_toolkit_range(long long v)
{
    return v >= kToolkitMin && v <= kToolkitMax;
}

// The part of a segment inside a rectangle (Liang-Barsky), rounded to whole pixels; none when the
// segment misses it.
std::optional<ScreenLine> clip_segment(const ScreenLine& line, const ClipRect& clip)
{
    const double x0 = static_cast<double>(line.x1), y0 = static_cast<double>(line.y1);
    const double dx = static_cast<double>(line.x2) - x0, dy = static_cast<double>(line.y2) - y0;
    double t0 = 0.0, t1 = 1.0;
    auto edge = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return false;
            if (r < t1)
                t1 = r;
        }
        return true;
    };
    const double left = static_cast<double>(clip.x), right = static_cast<double>(clip.x + clip.w);
    const double top = static_cast<double>(clip.y), bottom = static_cast<double>(clip.y + clip.h);
    if (!edge(-dx, x0 - left) || !edge(dx, right - x0) || !edge(-dy, y0 - top) || !edge(dy, bottom - y0))
        return std::nullopt;
    return ScreenLine{std::llround(x0 + t0 * dx), std::llround(y0 + t0 * dy), std::llround(x0 + t1 * dx),
                      std::llround(y0 + t1 * dy)};
}

// One stroke segment. Ends the toolkit can draw at go as they are (the server clips exactly); a
// segment from a point far outside (loaded, or dragged beyond the box) is first cut to the clip in
// force, widened by the pen, so that it still crosses the box where it should.
void draw_segment(const ScreenLine& line, int pen)
{
    if (in_toolkit_range(line.x1) && in_toolkit_range(line.y1) && in_toolkit_range(line.x2) &&
        in_toolkit_range(line.y2)) {
        draw_clipped_line(static_cast<int>(line.x1), static_cast<int>(line.y1), static_cast<int>(line.x2),
                          static_cast<int>(line.y2));
        return;
    }
    ClipRect clip;
    if (!clip_in_force(clip))
        clip = ClipRect{kToolkitMin, kToolkitMin, kToolkitMax - kToolkitMin, kToolkitMax - kToolkitMin};
    const int64_t margin = int64_t(pen) + 2;
    clip = ClipRect{clip.x - margin, clip.y - margin, clip.w + 2 * margin, clip.h + 2 * margin};
    const std::optional<ScreenLine> part = clip_segment(line, clamp_to_toolkit(clip));
    if (part)
        draw_clipped_line(static_cast<int>(part->x1), static_cast<int>(part->y1), static_cast<int>(part->x2),
                          static_cast<int>(part->y2));
}

} // namespace

SignatureInput::SignatureInput(int x, int y, int w, int h, const char* label)
    : RoundedWidget(x, y, w, h, label)
{
}

CaptureGeometry SignatureInput::geometry() const
{
    return CaptureGeometry{qorhtml::saturate_int32(int64_t(x()) + rounded_box.border_width(3)),
                           qorhtml::saturate_int32(int64_t(y()) + rounded_box.border_width(0)), zoom};
}

int SignatureInput::handle(int event)
{
    const StrokeResult result = state.handle(event, Fl::event_x(), Fl::event_y(), geometry());
    if (!result.handled)
        return RoundedWidget::handle(event);
    for (const DamageRect& r : result.damage)
        damage(FL_DAMAGE_ALL, r.x, r.y, r.w, r.h);
    if (result.changed && changed_callback)
        changed_callback(changed_data);
    // the trigger's action may replace the dialog: nothing of the widget is touched afterwards
    if (result.fire_callback)
        do_callback();
    return result.handled;
}

void SignatureInput::draw()
{
    if (state.line_width <= 0 || !fl_not_clipped(x(), y(), w(), h()))
        return;
    std::vector<Rect> inner;
    draw_rounded_box(false, &inner);
    if (!(damage() & (FL_DAMAGE_ALL | FL_DAMAGE_SCROLL)))
        return;
    fl_color(labelcolor());
    const int pen = state.pen_width(zoom);
    if (pen > 0)
        fl_line_style(FL_SOLID | FL_CAP_ROUND, pen);
    else
        fl_line_style(0);
    {
        PaintMask mask(inner);
        for (const ScreenLine& line : state.screen_lines(geometry()))
            draw_segment(line, pen);
    }
    fl_line_style(0);
}

ScreenGrab SignatureInput::grab_inside() const
{
    ScreenGrab shot;
    const int left = rounded_box.border_width(3), top = rounded_box.border_width(0);
    shot.x = qorhtml::saturate_int32(int64_t(x()) + left);
    shot.y = qorhtml::saturate_int32(int64_t(y()) + top);
    shot.width = qorhtml::saturate_int32(int64_t(w()) - left - rounded_box.border_width(1));
    shot.height = qorhtml::saturate_int32(int64_t(h()) - top - rounded_box.border_width(2));
    Fl_Window* win = window();
    // only pixels the window has can be read: that also bounds the buffer
    if (!win || !win->shown() || shot.width <= 0 || shot.height <= 0 || shot.x < 0 || shot.y < 0 ||
        int64_t(shot.x) + shot.width > win->w() || int64_t(shot.y) + shot.height > win->h())
        return shot;
    win->make_current();
    shot.rgb.resize(std::size_t(shot.width) * std::size_t(shot.height) * 3);
    if (!fl_read_image(shot.rgb.data(), shot.x, shot.y, shot.width, shot.height, 0)) {
        shot.rgb.clear();
        return shot;
    }
    shot.ok = true;
    return shot;
}

std::string SignatureInput::value() const
{
    return state.value(w(), h(), [this] { return grab_inside(); });
}

} // namespace qorgui
