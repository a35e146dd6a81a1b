// Boxes with an overflow value on screen: dragging, flings, page snapping, tickers and marquees,
// painting through the engine at the area's own offsets, and the indicators; the dialog making
// and dropping its areas, and scrolling a widget into view through them.
#include "gui/htmlwidget_scroll_area.h"

#include "common/base/saturate.h"
#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/geometry/css_box.h"
#include "common/geometry/scroll_area_shape.h"
#include "gui/attribute_texts.h"
#include "gui/htmlwidget_elements.h"
#include "gui/scroll_indicator.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qorgui {

namespace {

// 20 steps a second. The step only sets how often the offset is recomputed: ticker_offset derives
// it from the time since the start, so a late step makes the picture jerk but does not slow the
// ticker.
constexpr double kTickerStepSeconds = 0.05;
constexpr int kVelocityWindowMs = 200;
constexpr int kDefaultTickerSpeed = 50; // pixels a second
constexpr int kSnapMode = 3;            // "autogrid"
// Modes 4 to 9 are the cases of ticker_offset; a mode added to that switch has to lie inside this
// range to get a timer.
constexpr int kFirstTickerMode = 4;
constexpr int kLastTickerMode = 9;

bool is_ticker(int mode)
{
    return mode >= kFirstTickerMode && mode <= kLastTickerMode;
}

// Drops the fraction toward zero, 12.7 to 12 and -0.5 to 0. The clamp works in double because a
// float cannot hold INT32_MAX exactly, and converting a value outside int's range is undefined.
int truncated(float v)
{
    // Only a NaN differs from itself; std::clamp would let it through to the cast.
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp<double>(std::trunc(double(v)), INT32_MIN, INT32_MAX));
}

int rounded(float v)
{
    return qorhtml::round_to_int(v);
}

// A page boundary for a released drag: the nearest multiple of the visible size `n` (integer
// division, as the grid is counted); nothing moves without a size.
int snap_to_page(int p, int n)
{
    if (n <= 0)
        return p;
    // With n = 300, 449 gives 599 / 300 = 1 page, so 300, and 450 gives 600 / 300 = 2 pages, so
    // 600. The sum and product need 64 bits near the ends of int.
    return qorhtml::saturate_int32(int64_t(n) * ((int64_t(p) + n / 2) / n));
}

} // namespace

// The content follows the pointer, so a positive delta lowers the offset. The remainder counts in
// offset direction, opposite to delta: offset 10 with delta 30 wants -20, which gives offset 0 and
// remainder -20. Callers negate it to get a pointer motion back.
AxisMove move_axis(int offset, int delta, int largest, bool scrolls)
{
    if (!scrolls)
        return AxisMove{offset, qorhtml::saturate_int32(-int64_t(delta))};
    // content not larger than the view: everything goes on to the enclosing scrollable
    const int64_t end = std::max(largest, 0);
    const int64_t wanted = int64_t(offset) - delta;
    if (wanted > end)
        return AxisMove{int(end), qorhtml::saturate_int32(wanted - end)};
    if (wanted < 0)
        return AxisMove{0, qorhtml::saturate_int32(wanted)};
    return AxisMove{int(wanted), 0};
}

// Computes the position from the elapsed time alone, without a stored step. Modes 4 to 6 move
// content wider than the view between its two ends; modes 7 to 9 run it right through the view and
// so also work for narrow content.
std::optional<int> ticker_offset(int mode, int64_t elapsed_ms, int parameter, int visible, int content)
{
    // a negative number counts as none; the product runs in 64 bits (32 overflow after ~12 h)
    const int64_t e = std::max(parameter, 0);
    const int64_t speed = e == 0 ? kDefaultTickerSpeed : e;
    // The pixels travelled so far: 1500 ms at 50 pixels a second are 75.
    const int64_t h = std::max<int64_t>(elapsed_ms, 0) * speed / 1000;
    const int64_t diff = int64_t(content) - visible;
    const int64_t all = int64_t(visible) + content;
    const auto within = [diff](int64_t v) { return int(std::clamp<int64_t>(v, 0, diff)); };
    switch (mode) {
    case 4: {
        // diff 1 would make the period 0: the ticker stays at 0
        if (diff <= 1)
            return std::nullopt;
        // Back and forth. With diff 100 the period is 198: the offset runs from 0 to 99, then 98
        // at step 100 down to 1 at step 197, so neither turning point is shown twice.
        const int64_t period = 2 * diff - 2;
        const int64_t at = h % period;
        return within(at < diff ? at : 2 * diff - at - 2);
    }
    case 5:
        if (diff <= 0)
            return std::nullopt;
        // One way, with a rest at both ends made by the clamp. With diff 100 and e 20 the period
        // is 140: travel 0 to 20 stays at 0, 70 gives 50, and 120 to 139 stays at 100. As e is
        // also the speed, each rest lasts one second; without a number there is none.
        return within(h % (diff + 2 * e) - e);
    case 6:
        if (diff < 1)
            return std::nullopt;
        // Mode 5 mirrored: with the same numbers the offset rests at 100, reaches 99 at travel 20
        // and 0 at travel 119, then jumps back.
        return within(e + diff - h % (diff + 2 * e) - 1);
    case 7:
    case 8:
        if (all <= 0)
            return std::nullopt;
        // A negative offset puts the content's left edge inside the view or beyond its right side.
        // With 200 visible and 300 of content the offset runs from -200 to 299: the content comes
        // in at the right and leaves at the left.
        return qorhtml::saturate_int32(h % all - visible);
    case 9:
        if (all <= 0)
            return std::nullopt;
        // The other way: from 300 down to -199 with the same widths, coming in at the left.
        return qorhtml::saturate_int32(int64_t(content) - h % all);
    default:
        return std::nullopt;
    }
}

// Agrees with ticker_offset at time 0 to within a pixel, so the first step does not jump. For mode
// 6 with narrow content the result is negative, which sets the content against the right edge,
// where it stays because the movement ends at once.
int ticker_start(int mode, int visible, int content)
{
    switch (mode) {
    case 6:
        return qorhtml::saturate_int32(int64_t(content) - visible);
    case 7:
    case 8:
        return qorhtml::saturate_int32(-int64_t(visible));
    case 9:
        return content;
    default:
        return 0;
    }
}

HtmlWidget::HtmlScrollArea::HtmlScrollArea(HtmlWidget* owner, int area_mode)
    : NavGroup(0, 0, 0, 0), widget(owner)
{
    // children follow the group when it moves; the engine gives them their sizes
    resizable(nullptr);
    mode = area_mode;
    indicator_color = owner->get_int_property(dialog_property::kScrollIndicatorColor);
    indicator_time = owner->get_int_property(dialog_property::kScrollIndicatorTime);
    indicators_visible = indicator_time < 0;
    if (is_ticker(mode)) {
        // The widths are not known before layout, so the marker makes the timer wait until draw
        // has set the real start.
        scroll_x = kNotStarted;
        add_timeout(kTickerStepSeconds, ticker_timer, this);
    } else if (indicator_time != 0 && mode != 0) {
        show_indicators();
    }
}

// The timers hold a bare pointer to this object; one left pending would run on a deleted area.
HtmlWidget::HtmlScrollArea::~HtmlScrollArea()
{
    remove_timeout(kinetic_timer, this);
    remove_timeout(ticker_timer, this);
    remove_timeout(hide_timer, this);
}

void HtmlWidget::HtmlScrollArea::end()
{
    // Named with its class, since a plain end() would call this method again. It closes the group,
    // so widgets made later join the enclosing one.
    Fl_Group::end();
}

void HtmlWidget::HtmlScrollArea::set_geometry(int x, int y, int w, int h, float new_zoom)
{
    resize(x, y, w, h);
    if (!box)
        return;
    // the offsets are pixels of the zoomed content; a ticker's marker stays a marker
    if (zoom > 0.0f && new_zoom > 0.0f && new_zoom != zoom) {
        // Going from zoom 1.0 to 1.5 turns offset 200 into 300, which keeps the same content at
        // the edge. A scaled marker would no longer equal kNotStarted, and the timer would take it
        // for a position.
        if (scroll_x != kNotStarted)
            scroll_x *= new_zoom / zoom;
        scroll_y *= new_zoom / zoom;
    }
    // Stored before update_sizes, which multiplies by it.
    zoom = new_zoom;
    update_sizes();
}

// Paints within the call instead of marking damage; draw still does nothing for a hidden or
// clipped area.
void HtmlWidget::HtmlScrollArea::attach_block(Block* block)
{
    box = block;
    draw();
}

// The mode stays as the constructor got it; only the speed number changes. A change while a ticker
// runs applies to all the time since its start, so the position can jump.
void HtmlWidget::HtmlScrollArea::set_mode(int parameter)
{
    speed = parameter;
}

void HtmlWidget::HtmlScrollArea::update_sizes()
{
    if (!box)
        return;
    box->content_size(visible_width, visible_height);
    // Edges 1 and 3 are the horizontal ones, 0 and 2 the vertical. A layout width of 640 with
    // edges of 10 each leaves 620, which is 930 at zoom 1.5.
    const int64_t cw = int64_t(box->content_width) - box->edge_width(1) - box->edge_width(3);
    const int64_t ch = int64_t(box->content_height) - box->edge_width(0) - box->edge_width(2);
    content_width = rounded(float(cw) * zoom);
    content_height = rounded(float(ch) * zoom);
}

int HtmlWidget::HtmlScrollArea::largest_x() const
{
    return std::max(0, qorhtml::saturate_int32(int64_t(content_width) - visible_width));
}

int HtmlWidget::HtmlScrollArea::largest_y() const
{
    return std::max(0, qorhtml::saturate_int32(int64_t(content_height) - visible_height));
}

void HtmlWidget::HtmlScrollArea::show_indicators()
{
    if (indicator_time == 0)
        return;
    indicators_visible = true;
    // Each call starts the countdown afresh; an older timer left running would hide the indicators
    // too early. A negative time arms no timer at all.
    remove_timeout(hide_timer, this);
    if (indicator_time > 0)
        add_timeout(indicator_time * 0.001, hide_timer, this);
}

void HtmlWidget::HtmlScrollArea::redraw_area()
{
    // the dialog paints the box whole (background and border included) within this rectangle
    for (Fl_Group* p = parent(); p; p = p->parent())
        if (HtmlWidget* dialog = dynamic_cast<HtmlWidget*>(p)) {
            dialog->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
            return;
        }
}

namespace {

// Hands motion one area could not use to the nearest enclosing scroll area, else to the dialog.
void hand_on(Fl_Group* from, int dx, int dy)
{
    // Callers pass the area's parent, so an area never gets its own leftover back. The area found
    // may in turn hand on what it cannot use, so motion climbs one scrollable at a time.
    for (Fl_Group* p = from; p; p = p->parent()) {
        if (auto* area = dynamic_cast<HtmlWidget::HtmlScrollArea*>(p)) {
            area->scroll_by(dx, dy);
            area->show_indicators();
            return;
        }
        if (auto* dialog = dynamic_cast<HtmlWidget*>(p)) {
            dialog->scroll_by(dx, dy);
            dialog->show_scroll_indicators();
            return;
        }
    }
}

} // namespace

// Treats the axes separately: bit 2 of scrollbars allows horizontal movement, bit 1 vertical. The
// move starts from the truncated offset, so a fraction left by a zoom change is lost. On an axis
// that does not scroll, the whole motion goes on to the enclosing scrollable.
void HtmlWidget::HtmlScrollArea::scroll_by(int dx, int dy)
{
    const AxisMove mx = move_axis(truncated(scroll_x), dx, content_width - visible_width, scrollbars & 2);
    if (scrollbars & 2)
        scroll_x = float(mx.offset);
    if (mx.remainder != 0)
        hand_on(parent(), qorhtml::saturate_int32(-int64_t(mx.remainder)), 0);
    const AxisMove my = move_axis(truncated(scroll_y), dy, content_height - visible_height, scrollbars & 1);
    if (scrollbars & 1)
        scroll_y = float(my.offset);
    if (my.remainder != 0)
        hand_on(parent(), 0, qorhtml::saturate_int32(-int64_t(my.remainder)));
    if (scrollbars & 3)
        redraw_area();
}

int HtmlWidget::HtmlScrollArea::handle(int event)
{
    switch (event) {
    case FL_PUSH: {
        if ((scrollbars & 3) == 0) {
            // the press is for a child or an ancestor; a child that took it keeps it
            return NavGroup::handle(event);
        }
        show_indicators();
        // A press stops a running fling, and the tracker then measures the new gesture from this
        // point.
        remove_timeout(kinetic_timer, this);
        tracker.reset(Fl::event_x(), Fl::event_y());
        NavGroup::handle(event);
        // Claimed even when no child wants the press, because FLTK sends the drag and release only
        // to a widget that accepted the push.
        return 1;
    }
    case FL_DRAG: {
        tracker.add_sample(Fl::event_x(), Fl::event_y());
        show_indicators();
        const VelocityTracker::Sample move = tracker.newest();
        scroll_by(move.dx, move.dy);
        return 1;
    }
    case FL_RELEASE: {
        tracker.add_sample(Fl::event_x(), Fl::event_y());
        const VelocityTracker::Sample move = tracker.newest();
        scroll_by(move.dx, move.dy);
        int vx = 0, vy = 0;
        tracker.velocity(vx, vy, kVelocityWindowMs);
        // "autogrid" needs the curve even at zero velocity: a drag let go at rest between two
        // pages must still move to one.
        if (vx != 0 || vy != 0 || mode == kSnapMode) {
            kinetic_x.start(truncated(scroll_x), vx);
            kinetic_y.start(truncated(scroll_y), vy);
            // p[3] is taken as the landing offset. With a visible width of 300, a fling that would
            // land at 430 is sent to (430 + 150) / 300 = 1 page, so 300.
            if (mode == kSnapMode) {
                // a released drag of "autogrid" always ends on a page
                kinetic_x.p[2] = kinetic_x.p[3] = snap_to_page(kinetic_x.p[3], visible_width);
                kinetic_y.p[2] = kinetic_y.p[3] = snap_to_page(kinetic_y.p[3], visible_height);
            }
            remove_timeout(kinetic_timer, this);
            add_timeout(KineticCurve::kStepSeconds, kinetic_timer, this);
        }
        return 1;
    }
    default:
        return NavGroup::handle(event);
    }
}

// Places the offsets by the time since the tracker's last sample, not by counting steps. It writes
// them directly instead of through scroll_by, so a fling that meets an end passes nothing to the
// enclosing scrollable. The step that finds t at 1 or more still draws, then the timer ends.
void HtmlWidget::HtmlScrollArea::kinetic_timer(void* data)
{
    auto* area = static_cast<HtmlScrollArea*>(data);
    const double t = kinetic_progress(area->tracker.last_time, now_ms());
    if (area->scrollbars & 2)
        area->scroll_x = float(kinetic_limit(area->kinetic_x.at(t), area->largest_x()));
    if (area->scrollbars & 1)
        area->scroll_y = float(kinetic_limit(area->kinetic_y.at(t), area->largest_y()));
    if ((area->scrollbars & 3) == 0)
        return;
    area->show_indicators();
    area->redraw_area();
    if (t < 1.0)
        repeat_timeout(KineticCurve::kStepSeconds, kinetic_timer, data);
}

void HtmlWidget::HtmlScrollArea::ticker_timer(void* data)
{
    auto* area = static_cast<HtmlScrollArea*>(data);
    // not drawn yet: the start position and time come with the first drawing
    if (area->scroll_x == kNotStarted) {
        repeat_timeout(kTickerStepSeconds, ticker_timer, data);
        return;
    }
    // Unsigned, so that a long run does not turn negative, which ticker_offset would count as time
    // 0.
    const uint32_t elapsed = static_cast<uint32_t>(elapsed_ms(now_ms(), area->ticker_started));
    const std::optional<int> offset =
        ticker_offset(area->mode, elapsed, area->speed, area->ticker_visible, area->ticker_content);
    // Returning without a repeat ends the ticker for good, as only the constructor arms this
    // timer; the content stays at its last offset.
    if (!offset)
        return;
    area->scroll_x = float(*offset);
    area->redraw_area();
    repeat_timeout(kTickerStepSeconds, ticker_timer, data);
}

void HtmlWidget::HtmlScrollArea::hide_timer(void* data)
{
    auto* area = static_cast<HtmlScrollArea*>(data);
    area->indicators_visible = false;
    // Clearing the flag alone would leave the drawn indicators on screen.
    area->redraw_area();
}

// The order matters: sizes first, since the ticker's start and the indicators depend on them, then
// the children at their scrolled places, then the painting. A ticker that is hidden or clipped
// away does not start until it is first really drawn.
void HtmlWidget::HtmlScrollArea::draw()
{
    if (!box || !widget || !visible() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    update_sizes();
    if (is_ticker(mode)) {
        // Taken at every drawing, so a new layout or zoom reaches the ticker at its next step; the
        // start time is set only once.
        ticker_visible = visible_width;
        ticker_content = content_width;
        if (scroll_x == kNotStarted) {
            scroll_x = float(ticker_start(mode, visible_width, content_width));
            ticker_started = now_ms();
        }
    }
    widget->place_children(box, rounded(float(box->screen_x) - scroll_x),
                           rounded(float(box->screen_y) - scroll_y));
    paint();
    if (is_ticker(mode) || !indicators_visible)
        return;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    box->content_box(cx, cy, cw, ch);
    const uint32_t color = static_cast<uint32_t>(indicator_color);
    if ((scrollbars & 2) && content_width >= 1 && cw < content_width)
        draw_hscroll_indicator(cx, cy, cw, ch, rounded(scroll_x), content_width, color);
    if ((scrollbars & 1) && content_height >= 1 && ch < content_height)
        draw_vscroll_indicator(cx, cy, cw, ch, rounded(scroll_y), content_height, color);
}

// Three ways to paint: a border image with the content clipped inside it, a bare box that needs
// only the clip, and a bordered or filled box under a rounded mask. Each push must meet its pop
// before the method returns, or later drawing stays cut.
void HtmlWidget::HtmlScrollArea::paint()
{
    HtmlWidget& d = *widget;
    // A state outside the style arrays falls back to the first one.
    const int s = d.state >= 0 && d.state < qorhtml::CSS::kStateCount ? d.state : 0;
    BGImage* background = box->objects().bg_image[s].get();
    const bool has_color = (box->background_color[s] & 0xFF) != 0;
    int px = 0, py = 0, pw = 0, ph = 0;
    box->padding_box(px, py, pw, ph);
    if (BorderImage* border = box->objects().border_image[s].get()) {
        // over the border image, the content cut to the padding box
        if (background)
            background->set_geometry(x(), y(), w(), h(), zoom);
        if (background || has_color)
            box->draw_background(x(), y(), w(), h());
        border->draw(x(), y(), w(), h());
        d.push_clip(px, py, pw, ph);
        // The qualified name runs the engine's own draw_children, whatever the dialog overrides.
        d.qorhtml::HtmlCore::draw_children(box);
        d.pop_clip();
        return;
    }
    const qorhtml::CSSBox& css = *box->box;
    const bool bordered = css.border_width(0) != 0 || css.border_width(1) != 0 || css.border_width(2) != 0 ||
                          css.border_width(3) != 0;
    if (!bordered && !background && !has_color) {
        d.push_clip(px, py, pw, ph);
        d.qorhtml::HtmlCore::draw_children(box);
        d.pop_clip();
        return;
    }
    // inside the rounded border, whose outline the paint mask draws; the corners next to the
    // indicators are square
    int bx = 0, by = 0, bw = 0, bh = 0;
    box->border_box(bx, by, bw, bh);
    const qorhtml::RoundedBox shape = qorhtml::scroll_area_shape(css, bx, by, bw, bh, zoom, scrollbars & 3);
    if (background)
        background->set_geometry(px, py, pw, ph, zoom);
    // Pushed before the background, so that it and the children are both cut to the rounded shape.
    d.push_paint_mask(shape, css.border_color(0, s), css.border_color(1, s), css.border_color(2, s),
                      css.border_color(3, s), true);
    if (background || has_color)
        box->draw_background(px, py, pw, ph);
    d.qorhtml::HtmlCore::draw_children(box);
    d.pop_paint_mask();
}

// FLTK coordinates are relative to the window, so the rectangles of the widget and its ancestors
// can be intersected directly: a widget from 0 to 500 in an area from 100 to 300 damages 100 to
// 300.
void damage_through_areas(Fl_Widget& widget)
{
    int64_t x1 = widget.x(), y1 = widget.y();
    int64_t x2 = x1 + widget.w(), y2 = y1 + widget.h();
    for (Fl_Group* p = widget.parent(); p; p = p->parent()) {
        if (dynamic_cast<HtmlWidget::HtmlScrollArea*>(p)) {
            x1 = std::max<int64_t>(x1, p->x());
            y1 = std::max<int64_t>(y1, p->y());
            x2 = std::min<int64_t>(x2, int64_t(p->x()) + p->w());
            y2 = std::min<int64_t>(y2, int64_t(p->y()) + p->h());
            if (x2 <= x1 || y2 <= y1)
                return;
            continue;
        }
        if (auto* dialog = dynamic_cast<HtmlWidget*>(p)) {
            dialog->damage(FL_DAMAGE_ALL, int(x1), int(y1), int(x2 - x1), int(y2 - y1));
            return;
        }
    }
}

void scroll_area_command(HtmlWidget::HtmlScrollArea* area, const std::string& method,
                         const std::string& argument)
{
    // An unknown word returns before the indicators are shown. "up" and "left" are positive
    // motions, which lower the offset; what an area cannot use moves the scrollable around it.
    if (!area || (method != "up" && method != "down" && method != "left" && method != "right"))
        return;
    area->show_indicators();
    // sizes relative to the area's own height or width, as the document's are to the dialog's
    if (method == "up")
        area->scroll_by(0, parse_size(argument, area->h()));
    else if (method == "down")
        area->scroll_by(0, qorhtml::saturate_int32(-int64_t(parse_size(argument, area->h()))));
    else if (method == "left")
        area->scroll_by(parse_size(argument, area->w()), 0);
    else
        area->scroll_by(qorhtml::saturate_int32(-int64_t(parse_size(argument, area->w()))), 0);
}

// Works outward from the widget: each area moves it into its own view, and its new position is
// what the next ancestor starts from.
void HtmlWidget::scroll_into_view(Fl_Widget* widget)
{
    if (!widget)
        return;
    int64_t wx = widget->x(), wy = widget->y();
    const int64_t ww = widget->w(), wh = widget->h();
    for (Fl_Widget* ancestor = widget->parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto* area = dynamic_cast<HtmlScrollArea*>(ancestor)) {
            const int64_t ax = area->x(), ay = area->y();
            // An area from 100 to 300 and a widget 50 wide at 350: it sticks out on the right, so
            // nx is 250 and the motion -100. The outer max lets the left edge win when the widget
            // is wider than the area.
            const int64_t nx = std::max(ax + area->w() < wx + ww ? ax + area->w() - ww : wx, ax);
            const int64_t ny = std::max(ay + area->h() < wy + wh ? ay + area->h() - wh : wy, ay);
            const float old_x = area->scroll_x, old_y = area->scroll_y;
            area->scroll_by(static_cast<int>(std::clamp<int64_t>(nx - wx, INT32_MIN, INT32_MAX)),
                            static_cast<int>(std::clamp<int64_t>(ny - wy, INT32_MIN, INT32_MAX)));
            if (nx != wx || ny != wy)
                area->show_indicators();
            // the widget moved with the area's content (the offsets are floats)
            wx = static_cast<int64_t>(double(wx) - (double(area->scroll_x) - std::trunc(double(old_x))));
            // scroll_by started from the truncated old offset and may have stopped at an end, so
            // the real movement is the new offset minus that truncated one.
            wy = static_cast<int64_t>(double(wy) - (double(area->scroll_y) - std::trunc(double(old_y))));
            continue;
        }
        if (ancestor != this)
            continue;
        // sticking out on the right or bottom: aligned to that edge; else to the left or top
        int64_t nx = int64_t(x()) + w() < wx + ww ? int64_t(x()) + w() - ww : wx;
        int64_t ny = int64_t(y()) + h() < wy + wh ? int64_t(y()) + h() - wh : wy;
        nx = std::max<int64_t>(nx, x());
        ny = std::max<int64_t>(ny, y());
        scroll_by(static_cast<int>(std::clamp<int64_t>(nx - wx, INT32_MIN, INT32_MAX)),
                  static_cast<int>(std::clamp<int64_t>(ny - wy, INT32_MIN, INT32_MAX)));
        if (nx != wx || ny != wy)
            show_scroll_indicators();
        return;
    }
}

HtmlWidget::ScrollArea* HtmlWidget::create_scroll_area(Block* block, int mode, const std::string& name)
{
    // the group becomes the toolkit's current one: the box's widgets join it until end()
    auto* area = new HtmlScrollArea(this, mode);
    // Set directly, as attach_block would also draw.
    area->box = block;
    // A name used again leads to the newer area; the older one is not deleted here.
    scroll_areas[name] = area;
    return area;
}

// Goes through the whole map, since several names may hold the same area. The cast makes both
// sides pointers to the same base before they are compared.
void HtmlWidget::delete_scroll_area(ScrollArea* area)
{
    // no name may lead to a deleted area
    for (auto it = scroll_areas.begin(); it != scroll_areas.end();)
        it = static_cast<ScrollArea*>(it->second) == area ? scroll_areas.erase(it) : std::next(it);
    delete area;
}

} // namespace qorgui
