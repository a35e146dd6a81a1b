// The menu list of the dialog: a select element shown as scrolling rows.
#include "gui/html_menu.h"

#include "common/base/bidi_line.h"
#include "common/base/encoding.h"
#include "common/base/saturate.h"
#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "gui/attribute_texts.h"
#include "gui/htmlwidget_elements.h"
#include "gui/scroll_indicator.h"
#include "gui/widgets/paint_mask.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qorgui {

namespace {

// Velocities of a fling are measured over this much of the newest motion.
constexpr int kFlingWindowMs = 200;

// The length is handed on as an int, so a text of more than INT32_MAX bytes is cut to that length
// instead of turning negative.
int length_of(const std::string& text)
{
    return static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
}

// An offset limited to 0..largest (0 when largest is negative), the upper limit first.
float clamp_offset(float offset, int64_t largest)
{
    // With 100 pixels of rows in a box of 150, largest is -50: an offset of 10 becomes -50 here
    // and then 0 below. The other order would return -50.
    if (offset > static_cast<float>(largest))
        offset = static_cast<float>(largest);
    return offset < 0.0f ? 0.0f : offset;
}

} // namespace

HtmlWidget::HtmlMenu::HtmlMenu(HtmlWidget* owner, Block* block, int x, int y, int w, int h)
    : ToolkitDraw<RoundedWidget>(x, y, w, h), owner(owner), block(block),
      indicator_color(owner->get_int_property(dialog_property::kScrollIndicatorColor)),
      indicator_ms(owner->get_int_property(dialog_property::kScrollIndicatorTime))
{
    zoom = 1.0f;
    rounded_box.set_border_widths(2, 2, 2, 2);
    // A negative time means no limit, so the indicators show from the start. With 0 or a positive
    // time they start hidden.
    indicators_visible = indicator_ms < 0;
}

HtmlWidget::HtmlMenu::~HtmlMenu()
{
    // Both timers hold this list as a raw pointer, so they must be cancelled before it goes.
    remove_timeout(fling_timer, this);
    remove_timeout(indicator_hide_timer, this);
    leave_inputs(*owner, this);
}

// Changes the current font of the dialog, not of this list alone. Measuring and drawing through
// owner work in the font set last, so this call has to come before them.
void HtmlWidget::HtmlMenu::use_font(int size) const
{
    FontStyle style = font_style;
    style.size = size;
    owner->set_font(style);
}

// Leaves the dialog in the measured font; draw_widget and baseline rely on that when they ask for
// the descent next.
int HtmlWidget::HtmlMenu::line_height(int size) const
{
    use_font(size);
    return owner->font_height();
}

void HtmlWidget::HtmlMenu::content_box(int& cx, int& cy, int& cw, int& ch) const
{
    if (block) {
        block->content_box(cx, cy, cw, ch);
        return;
    }
    // Border indexes run top 0, right 1, bottom 2, left 3. Borders wider than the widget give a
    // size of 0, not a negative one.
    const qorhtml::RoundedBox& r = rounded_box;
    cx = x() + r.border_width(3);
    cy = y() + r.border_width(0);
    cw = std::max(0, w() - r.border_width(1) - r.border_width(3));
    ch = std::max(0, h() - r.border_width(0) - r.border_width(2));
}

void HtmlWidget::HtmlMenu::refresh()
{
    damage_in_dialog(*this);
}

void HtmlWidget::HtmlMenu::set_geometry(int x, int y, int w, int h, float z)
{
    // the engine hands every object its rectangle after each layout: the same one changes nothing
    if (x == this->x() && y == this->y() && w == this->w() && h == this->h() && z == zoom)
        return;
    // Line heights come from rounded font sizes and need not grow exactly with the zoom, so
    // scroll_y follows their ratio instead. If lines go from 16 to 24 pixels, an offset of 160
    // becomes 240, still ten rows down. This must run while zoom holds the old value.
    if (z != zoom && zoom > 0.0f) {
        scroll_x *= z / zoom;
        const int before = line_height(qorhtml::round_to_int(static_cast<float>(font_size) * zoom));
        const int after = line_height(qorhtml::round_to_int(static_cast<float>(font_size) * z));
        if (before > 0)
            scroll_y *= static_cast<float>(after) / static_cast<float>(before);
    }
    // Widths measured at the old zoom no longer hold; 0 makes the next drawing measure the labels
    // again.
    max_text_width = 0;
    rounded_box.set_box(x, y, w, h);
    resize(x, y, w, h);
    zoom = z;
    refresh();
}

int HtmlWidget::HtmlMenu::preferred_width() const
{
    // Measured at the unzoomed size, so max_text_width, which is taken at the zoom, cannot stand
    // in for this result.
    use_font(font_size);
    int widest = 0;
    for (const std::string& label : labels)
        widest = std::max(widest, owner->text_width(label.c_str(), length_of(label)));
    return widest;
}

int HtmlWidget::HtmlMenu::preferred_height() const
{
    // The height depends on the rows setting, not on how many options there are. The product is
    // made in 64 bits and then limited to int.
    return qorhtml::saturate_int32(int64_t(rows) * line_height(font_size));
}

int HtmlWidget::HtmlMenu::baseline() const
{
    // This call also selects the font whose descent is read next, so the order matters. Ten rows
    // of 16 pixels with a descent of 4 give 156, the baseline of the last row.
    const int height = preferred_height();
    return qorhtml::saturate_int32(int64_t(height) - owner->font_descent());
}

// Values, actions and labels grow together, so one index serves all three. The label is put in
// visual order here, so rtl must be set before the options are added.
void HtmlWidget::HtmlMenu::add_option(const std::string& label, const std::string& value,
                                      const std::string& action)
{
    values.push_back(value);
    actions.push_back(action);
    qorhtml::BidiLine line(qorhtml::utf8ToUcs4(label), rtl);
    labels.push_back(qorhtml::ucs4ToUtf8(line.visual()));
    max_text_width = 0;
}

std::string HtmlWidget::HtmlMenu::value() const
{
    return selected >= 0 && static_cast<size_t>(selected) < values.size()
               ? values[static_cast<size_t>(selected)]
               : std::string();
}

// Unlike select_option, this does not ask for the selected row to be scrolled into view.
void HtmlWidget::HtmlMenu::set_value(const std::string& text)
{
    auto it = std::find(values.begin(), values.end(), text);
    if (it != values.end())
        selected = static_cast<int>(it - values.begin());
    refresh();
}

std::string HtmlWidget::HtmlMenu::action() const
{
    return selected >= 0 && static_cast<size_t>(selected) < actions.size()
               ? actions[static_cast<size_t>(selected)]
               : std::string();
}

bool HtmlWidget::HtmlMenu::take_focus()
{
    return Fl_Widget::take_focus() != 0;
}

void HtmlWidget::HtmlMenu::select_option(int index)
{
    scroll_to_selection = true;
    const int count = static_cast<int>(std::min<size_t>(values.size(), INT32_MAX));
    // With three options, 7 becomes 2 and -5 becomes -1. An empty list gives -1 for every index,
    // because the upper limit is then -1 too.
    selected = std::max(-1, std::min(index, count - 1));
}

void HtmlWidget::HtmlMenu::navigate(const std::string& command, const std::string& argument, bool wrap)
{
    const int count = static_cast<int>(std::min<size_t>(values.size(), INT32_MAX));
    if (command == "up") {
        // With three options, "up" from row 0 or from no selection goes to row 2 when wrapping and
        // changes nothing otherwise.
        if (selected > 0)
            --selected;
        else if (wrap)
            selected = count - 1;
        scroll_to_selection = true;
    } else if (command == "down") {
        if (selected + 1 < count)
            ++selected;
        else if (wrap)
            selected = 0;
        scroll_to_selection = true;
    } else if (command == "left") {
        // The offset may leave its range here; draw_widget limits it before drawing with it.
        scroll_x -= static_cast<float>(parse_size(argument, w()));
    } else if (command == "right") {
        scroll_x += static_cast<float>(parse_size(argument, w()));
    } else {
        return;
    }
    // Callers test for 0 themselves: show_indicators would turn the indicators on and start no
    // timer to hide them.
    if (indicator_ms != 0)
        show_indicators();
    refresh();
}

void menu_navigate(HtmlWidget::Input* menu, const std::string& method, const std::string& argument, int wrap)
{
    // The cast gives null for a null pointer or another kind of input, and the command is then
    // ignored.
    if (auto* list = dynamic_cast<HtmlWidget::HtmlMenu*>(menu))
        list->navigate(method, argument, wrap != 0);
}

void HtmlWidget::HtmlMenu::show_indicators()
{
    indicators_visible = true;
    // Dropping the pending timer first restarts the full time at each call, so the indicators go
    // out indicator_ms after the latest movement.
    remove_timeout(indicator_hide_timer, this);
    if (indicator_ms > 0)
        add_timeout(indicator_ms * 0.001, indicator_hide_timer, this);
}

void HtmlWidget::HtmlMenu::indicator_hide_timer(void* data)
{
    auto* menu = static_cast<HtmlMenu*>(data);
    menu->indicators_visible = false;
    menu->refresh();
}

void HtmlWidget::HtmlMenu::fling_timer(void* data)
{
    auto* menu = static_cast<HtmlMenu*>(data);
    // Offsets are read from the curves as absolute positions at progress t, not added up step by
    // step. Any other change to a scrollable offset during a fling is therefore overwritten at the
    // next step.
    const double t = kinetic_progress(menu->tracker.last_time, now_ms());
    // not limited here: the drawing limits the offsets
    if (menu->scroll_flags & 2)
        menu->scroll_x = static_cast<float>(menu->kinetic_x.at(t));
    if (menu->scroll_flags & 1)
        menu->scroll_y = static_cast<float>(menu->kinetic_y.at(t));
    if (menu->indicator_ms != 0)
        menu->show_indicators();
    // the fling runs its whole time, also when nothing can scroll
    if (t < 1.0)
        repeat_timeout(KineticCurve::kStepSeconds, fling_timer, menu);
    menu->refresh();
}

void HtmlWidget::HtmlMenu::start_fling(int vx, int vy)
{
    kinetic_x.start(qorhtml::truncate_int32(scroll_x), vx);
    kinetic_y.start(qorhtml::truncate_int32(scroll_y), vy);
    // A fling may still be running; without this, two timers would drive the same offsets.
    remove_timeout(fling_timer, this);
    add_timeout(KineticCurve::kStepSeconds, fling_timer, this);
}

int HtmlWidget::HtmlMenu::handle(int event)
{
    return handle_with_focus_rule(*owner, *this, event, [&] {
        switch (event) {
        case FL_PUSH:
            return handle_push();
        case FL_DRAG: {
            // Recorded even when nothing can scroll, because the travelled distance decides at
            // release whether this was a tap.
            tracker.add_sample(Fl::event_x(), Fl::event_y());
            if (scroll_flags != 0) {
                if (indicator_ms != 0)
                    show_indicators();
                const VelocityTracker::Sample move = tracker.newest();
                // The rows follow the pointer: a move of 10 pixels down lowers scroll_y by 10.
                scroll_x -= static_cast<float>(move.dx);
                scroll_y -= static_cast<float>(move.dy);
                refresh();
            }
            return 1;
        }
        case FL_RELEASE:
            return handle_release();
        case FL_KEYBOARD: {
            const int key = Fl::event_key();
            // Other keys are reported as unhandled so they can go elsewhere. Up and Down count as
            // handled even at the ends of the list.
            if (key != FL_Up && key != FL_Down)
                return 0;
            // neither wraps nor scrolls the selection into view
            const int count = static_cast<int>(std::min<size_t>(values.size(), INT32_MAX));
            if (key == FL_Up && selected > 0) {
                --selected;
                refresh();
            } else if (key == FL_Down && selected + 1 < count) {
                ++selected;
                refresh();
            }
            return 1;
        }
        case FL_FOCUS:
        case FL_UNFOCUS:
            if (!Fl::visible_focus())
                return 0;
            refresh();
            return 1;
        case FL_SHORTCUT:
            return 0;
        default:
            return RoundedWidget::handle(event);
        }
    });
}

int HtmlWidget::HtmlMenu::handle_push()
{
    const int px = Fl::event_x(), py = Fl::event_y();
    int cx, cy, cw, ch;
    content_box(cx, cy, cw, ch);
    if (px >= cx && int64_t(px) < int64_t(cx) + cw && py >= cy && int64_t(py) < int64_t(cy) + ch) {
        // A press in the content box but below the last row leaves nothing selected; a press on
        // the border keeps the old selection.
        selected = -1;
        const int line = line_height(qorhtml::round_to_int(static_cast<float>(font_size) * zoom));
        if (line > 0) {
            // the row whose band [top, top + line) holds the pointer
            const int64_t from_first = int64_t(py) - cy + qorhtml::round_to_int(scroll_y);
            // With cy 50, scroll_y 30 and lines of 20, a press at 75 gives 55 and so row 2.
            // Integer division rounds towards zero, so without the sign test a small negative
            // distance would count as row 0.
            const int64_t row = from_first >= 0 ? from_first / line : -1;
            if (row >= 0 && static_cast<uint64_t>(row) < values.size())
                selected = static_cast<int>(row);
        }
        refresh();
    }
    if (scroll_flags != 0) {
        if (indicator_ms != 0)
            show_indicators();
        // A press stops a running fling, which would otherwise keep moving the rows under the
        // pointer.
        remove_timeout(fling_timer, this);
    }
    tracker.reset(px, py);
    if (Fl::visible_focus())
        take_focus(); // refreshes through the focus event
    return 1;
}

int HtmlWidget::HtmlMenu::handle_release()
{
    tracker.add_sample(Fl::event_x(), Fl::event_y());
    // The distance is what was travelled, not the gap between press and release, so moving away
    // and back can still count as a drag.
    if (tracker.travelled <= kTapDistance) {
        Fl_Widget_Tracker self(this);
        // the selected row's action; it may replace the dialog, and this list with it
        do_callback();
        if (self.exists())
            RoundedWidget::handle(FL_RELEASE);
        return 1;
    }
    int vx = 0, vy = 0;
    // A pointer that rested before the release gives no velocity, and the rows stay where the drag
    // left them.
    tracker.velocity(vx, vy, kFlingWindowMs);
    if (vx != 0 || vy != 0)
        start_fling(vx, vy);
    return 1;
}

void HtmlWidget::HtmlMenu::draw_element()
{
    draw_widget();
}

void HtmlWidget::HtmlMenu::draw_widget()
{
    if (!visible() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    // Besides measuring, this selects the zoomed font that the descent and the label widths below
    // are taken in.
    const int line = line_height(qorhtml::round_to_int(static_cast<float>(font_size) * zoom));
    const int descent = owner->font_descent();
    int cx, cy, cw, ch;
    content_box(cx, cy, cw, ch);
    if (max_text_width == 0)
        for (const std::string& label : labels)
            max_text_width = std::max(max_text_width, owner->text_width(label.c_str(), length_of(label)));
    const int64_t total = int64_t(line) * static_cast<int64_t>(values.size());
    // The event handlers and the fling timer use these flags until the next drawing, so they
    // describe the list as last drawn.
    scroll_flags = (cw < max_text_width ? 2 : 0) | (ch < total ? 1 : 0);
    // Dragging, flinging, commands and zooming leave the offsets unchecked; this is where they
    // come back into range.
    scroll_x = clamp_offset(scroll_x, int64_t(max_text_width) - cw);
    scroll_y = clamp_offset(scroll_y, total - ch);
    if (scroll_to_selection) {
        scroll_to_selection = false;
        scroll_x = 0.0f;
        if (selected >= 0 && static_cast<size_t>(selected) < values.size()) {
            // Scrolls no further than needed. With lines of 20 in a box of 100, row 7 ends at 160:
            // from offset 0 the list moves to 60, from 200 back to 140. The top edge is tested
            // last, so it wins when the box is lower than a row.
            const int64_t bottom = (int64_t(selected) + 1) * line;
            if (bottom - qorhtml::round_to_int(scroll_y) > ch)
                scroll_y = static_cast<float>(bottom - ch);
            if (bottom - line < qorhtml::round_to_int(scroll_y))
                scroll_y = static_cast<float>(bottom - line);
        }
    }
    // the state only chooses the look: the list does not give it to the dialog
    const int s = element_state(*this);
    // Sets the damage to everything instead of clearing it, so the box is drawn whole; the call at
    // the end clears it.
    clear_damage(FL_DAMAGE_ALL);
    if (block)
        style_from_block(*this, *block, s);
    std::vector<Rect> inside;
    draw_rounded_box(false, &inside);
    {
        PaintMask mask(inside);
        // Selected again right before the rows, since the font belongs to the dialog and draw_rows
        // sets none itself.
        use_font(qorhtml::round_to_int(static_cast<float>(font_size) * zoom));
        draw_rows(cx, cy, cw, ch, line, descent);
        if (indicators_visible) {
            content_box(cx, cy, cw, ch);
            const uint32_t color = static_cast<uint32_t>(indicator_color);
            if ((scroll_flags & 2) && max_text_width > 0 && cw < max_text_width)
                draw_hscroll_indicator(cx, cy, cw, ch, qorhtml::round_to_int(scroll_x), max_text_width,
                                       color);
            if ((scroll_flags & 1) && total > 0 && ch < total)
                draw_vscroll_indicator(cx, cy, cw, ch, qorhtml::round_to_int(scroll_y),
                                       qorhtml::saturate_int32(total), color);
        }
    }
    clear_damage();
}

void HtmlWidget::HtmlMenu::draw_rows(int x, int y, int w, int h, int line, int descent)
{
    if (line <= 0)
        return;
    const int s = element_state(*this);
    // The low byte is dropped because the toolkit reads a colour as RGB only when that byte is 0.
    const uint32_t text_color = block ? block->font->color[s] & 0xFFFFFF00u : 0;
    const int64_t sx = qorhtml::round_to_int(scroll_x), sy = qorhtml::round_to_int(scroll_y);
    for (size_t i = 0; i < labels.size(); ++i) {
        const int64_t top = int64_t(y) + int64_t(i) * line - sy;
        if (top > int64_t(y) + h)
            break; // the rows below are further down
        // Rows wholly above the box are skipped; those cut by an edge are still drawn and the mask
        // trims them.
        if (top + line < y)
            continue;
        const std::string& label = labels[i];
        int64_t left = int64_t(x) - sx;
        // Right-to-left rows end at the right edge: a text of 60 in a width of 100 starts 40
        // pixels in, before scrolling.
        if (rtl)
            left += int64_t(w) - owner->text_width(label.c_str(), length_of(label));
        const int row_top = qorhtml::saturate_int32(top);
        if (static_cast<int>(i) == selected) {
            fl_color(FL_SELECTION_COLOR);
            // The bar spans the box and ignores scroll_x, so it stays put while the text moves
            // sideways.
            owner->fill_rect(x, row_top, w, line);
            fl_color(FL_WHITE);
        } else {
            fl_color(text_color);
        }
        // Text is placed by its baseline, which lies the descent above the bottom of the row.
        owner->draw_text(label.c_str(), length_of(label), qorhtml::saturate_int32(left),
                         qorhtml::saturate_int32(top + line - descent));
    }
}

} // namespace qorgui
