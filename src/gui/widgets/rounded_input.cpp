/*
 * Connects the text editing state to the toolkit: events are translated into TextInputState calls,
 * whose results decide on the reveal timer, the callback, the redraw and the beep. Drawing and
 * input share state: draw fits the font and stores applied_font_size, scroll_offset and align, and
 * a later press measures the caret in that same font. Focus hooks and callbacks may delete the
 * field, so the paths that go on after them hold a tracker and stop once it is gone.
 */
#include "gui/widgets/rounded_input.h"

#include "common/base/saturate.h"
#include "common/css/css_value.h"
#include "gui/textinput/text_display.h"
#include "gui/textinput/text_layout.h"
#include "gui/widgets/clip_stack.h"
#include "gui/widgets/digit_run.h"
#include "gui/widgets/key_injection.h"
#include "gui/widgets/paint_mask.h"
#include "gui/widgets/pointer_handoff.h"
#include "gui/widgets/sound.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qorgui {

namespace {

// Measures in the toolkit's current font, so select_font has to come first.
double text_width(const std::string& text)
{
    return fl_width(text.c_str(), static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)));
}

int truncated_width(const std::string& text)
{
    return qorhtml::truncate_int32(text_width(text));
}

// The absolute value of a size from a page, without the overflow of abs(INT_MIN).
int absolute_size(int size)
{
    return size == INT_MIN ? INT_MAX : std::abs(size);
}

} // namespace

RoundedInput::RoundedInput(int x, int y, int w, int h, const char* label) : RoundedWidget(x, y, w, h, label)
{
    // the one-second multi-tap rule reads the wall clock of the layer (the manual clock in tests),
    // held keys the real keyboard
    now_ms = [] { return static_cast<int>(static_cast<uint32_t>(wall_ms())); };
    // the toolkit reads the key state of its display connection: without one no key is down
    key_is_down = [](int key) { return fl_display && Fl::event_key(key) != 0; };
    // Without this flag the toolkit neither underlines the label's access key nor matches it in
    // test_shortcut().
    set_flag(SHORTCUT_LABEL);
}

RoundedInput::~RoundedInput()
{
    // The timer holds a plain pointer to this field and must not outlive it.
    remove_timeout(end_reveal, this);
    if (Fl::focus() == this)
        Fl::focus(nullptr);
}

bool RoundedInput::set_value(const std::string& utf8)
{
    // The wrappers from here to move_cursor leave the work to the editing state and add the
    // redraw.
    const bool changed = TextInputState::set_value(utf8);
    refresh();
    return changed;
}

void RoundedInput::set_mask(const std::string& utf8_mask, int max)
{
    TextInputState::set_mask(utf8_mask, max);
    refresh();
}

void RoundedInput::move_cursor(int index)
{
    TextInputState::move_cursor(index);
    refresh();
}

bool RoundedInput::has_callback()
{
    // The toolkit gives each widget a default callback, which counts as having none.
    const Fl_Callback_p cb = callback();
    return cb != nullptr && cb != Fl_Widget::default_callback;
}

int RoundedInput::handle(int event)
{
    // the parents are being offered the press of a drag
    if (handing_off)
        return 0;
    // The toolkit's base handler takes no event, so a read-only field gets no press, key or focus.
    if (read_only)
        return Fl_Widget::handle(event);
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
        // A half-composed character must not combine with text at another caret position.
        Fl::compose_reset();
        return handle_mouse(event);
    case FL_DRAG:
        return handle_mouse(event);
    case FL_FOCUS:
        // The redraw is requested before the hook, which may delete the field.
        refresh();
        focus_in();
        return 1;
    case FL_UNFOCUS:
        refresh();
        focus_out();
        return 1;
    case FL_KEYBOARD:
        return handle_key();
    case FL_SHORTCUT:
        return handle_shortcut();
    default:
        return 0;
    }
}

int RoundedInput::handle_key()
{
    // a digit after a full run is taken and does nothing
    if (!count_digit_key(digit_limit, Fl::event_key()))
        return 1;
    KeyEvent event;
    event.key = Fl::event_key();
    if (Fl::event_text() && Fl::event_length() > 0)
        event.text.assign(Fl::event_text(), static_cast<std::size_t>(Fl::event_length()));
    // compose tells whether the key yields text and sets del to the length of earlier composed
    // text it replaces; only whether that is above 0 is passed on.
    int del = 0;
    event.is_char = Fl::compose(del) != 0;
    event.compose_delete = del > 0;
    event.injected = key_injection_active;
    event.has_callback = has_callback();
    const KeyResult result = TextInputState::handle_key(event);
    // Start also cancels the old timer first, so at most one is pending per field. With reveal_ms
    // at 1500 it fires after 1.5 s.
    if (result.reveal != RevealTimer::Keep)
        remove_timeout(end_reveal, this);
    if (result.reveal == RevealTimer::Start)
        add_timeout(reveal_ms / 1000.0, end_reveal, this);
    if (result.run_callback) {
        // the action may replace the dialog, and this field with it
        Fl_Widget_Tracker self(this);
        do_callback();
        if (self.deleted())
            return 1;
    }
    if (result.redraw)
        refresh();
    if (result.beep)
        error_beep(true);
    return result.handled;
}

// Returns false when the field was deleted on the way; the caller must then return without
// touching it. A field that already has the focus does not run the hook again.
bool RoundedInput::take_focus_from_event()
{
    if (Fl::focus() == this)
        return true;
    // the hook may act on it (the widget that loses the focus may not: the toolkit walks its
    // parents after its FL_UNFOCUS)
    Fl_Widget_Tracker self(this);
    Fl::focus(this);
    if (self.deleted())
        return false;
    // Fl::focus sends the new widget no FL_FOCUS, so the hook is called here.
    focus_in();
    return self.exists();
}

int RoundedInput::handle_mouse(int event)
{
    remove_timeout(end_reveal, this);
    // Read before the reveal is ended, so that a drag or release redraws only if a character was
    // showing.
    const bool was_revealed = reveal_last;
    // The static end_reveal(void*) of this class hides the base's method, hence the explicit
    // qualification.
    TextInputState::end_reveal();
    if (event == FL_PUSH) {
        // Later drags are measured from this point by pointer_handoff.
        push_x = Fl::event_x();
        push_y = Fl::event_y();
        if (!take_focus_from_event())
            return 1;
        // the caret is measured in the font of the last drawing
        select_font(applied_font_size);
        // The position counts from the left edge of the text area, without the scroll offset: a
        // pointer at 130 with the text area at 110 gives 20.
        press(Fl::event_x() - text_left(), text_width);
        refresh();
        return 1;
    }
    if (was_revealed)
        refresh();
    // a drag that goes far enough scrolls the parent instead; the field's look stays
    if (event == FL_DRAG)
        pointer_handoff(this, push_x, push_y, handing_off);
    return 1;
}

int RoundedInput::handle_shortcut()
{
    // A shortcut set explicitly replaces the label's access key. A match only moves the focus
    // here, and is taken even when the field already has it.
    const bool match =
        shortcut ? Fl::test_shortcut(static_cast<Fl_Shortcut>(shortcut)) != 0 : test_shortcut() != 0;
    if (!match)
        return 0;
    if (Fl::focus() != this) {
        if (!take_focus_from_event())
            return 1;
        refresh();
    }
    return 1;
}

void RoundedInput::end_reveal(void* field)
{
    auto* input = static_cast<RoundedInput*>(field);
    input->TextInputState::end_reveal();
    input->refresh();
}

void RoundedInput::select_font(int size) const
{
    // A size of 0 or less becomes 1, and one from a huge zoom stops at kMaxFontSize.
    fl_font(static_cast<Fl_Font>(font), std::clamp(size, 1, kMaxFontSize));
}

int RoundedInput::text_left() const
{
    // The same borders and padding as in draw, so that a press is measured from where the text
    // area is painted.
    const int border[4] = {rounded_box.border_width(0), rounded_box.border_width(1),
                           rounded_box.border_width(2), rounded_box.border_width(3)};
    return text_area(x(), y(), w(), h(), border, padding).x;
}

void RoundedInput::draw()
{
    // Receives the bands of the box's rounded inside, which later form the paint mask.
    std::vector<Rect> inner;
    draw_rounded_box(false, &inner);
    draw_backdrop();
    draw_label();
    const int border[4] = {rounded_box.border_width(0), rounded_box.border_width(1),
                           rounded_box.border_width(2), rounded_box.border_width(3)};
    const TextArea area = text_area(x(), y(), w(), h(), border, padding);
    // With no room for text the font size and scroll offset of the last full drawing stay as they
    // are.
    if (area.w <= 0)
        return;
    const DisplayLines lines = display_lines();
    // Both measuring functions switch the toolkit's current font while sizes are tried, so the
    // chosen size has to be selected again afterwards.
    applied_font_size = fit_font_size(
        font_size, zoom, area.w, area.h,
        [this](int size) {
            select_font(size);
            return fl_height();
        },
        [this, &lines](int size) {
            select_font(size);
            return text_width(lines.whole);
        });
    select_font(applied_font_size);
    const int caret_width = qorhtml::round_to_int(zoom);
    // The width of the text before the caret, which is also the caret's distance from the start of
    // the text.
    const int front = truncated_width(lines.front);
    const HorizontalPlacement placed = place_horizontally(scroll_offset, align, rtl, front,
                                                          truncated_width(lines.whole), area.w, caret_width);
    // Kept for the next drawing, which places the text starting from this offset.
    scroll_offset = placed.scroll_offset;
    align = placed.align;
    const int line_height = fl_height();
    const int descent = fl_descent();
    const int baseline = text_baseline(valign, line_height, descent, area.y - y(), area.h);
    const Fl_Color ink = lines.placeholder ? placeholder_color(text_color, color()) : text_color;

    // Two limits apply: this clip cuts scrolled text at the text area, the mask inside it keeps
    // the rounded corners. The inner block ends the mask before the pop below, as clips must end
    // in reverse order.
    ClipStack::push(area.x, area.y, area.w, area.h);
    {
        PaintMask mask(inner);
        // Scrolled text starts left of the area: area.x 20 with an offset of 50 gives -30.
        const int left = qorhtml::saturate_int32(int64_t(area.x) - scroll_offset);
        fl_color(ink);
        fl_draw(lines.whole.c_str(), static_cast<int>(std::min<std::size_t>(lines.whole.size(), INT_MAX)),
                left, y() + baseline);
        if (show_caret && Fl::focus() == this) {
            const CaretShape caret = caret_shape(qorhtml::saturate_int32(int64_t(left) + front), y(),
                                                 baseline, line_height, descent, caret_width);
            fl_color(caret_color);
            if (caret.filled)
                fl_rectf(caret.x, caret.y, caret.w, caret.h);
            else
                fl_line(caret.x, caret.y, caret.x, caret.y + caret.h);
        }
    }
    ClipStack::pop();
}

int RoundedInput::measure_preferred_width(int size) const
{
    // Measured at the nominal font size, not the fitted one, and the toolkit's font stays changed
    // afterwards; whoever draws next must select its own.
    select_font(absolute_size(font_size));
    // The fraction is dropped before multiplying: an m of 11.6 pixels and a size of 20 give 20 x
    // 11 + 3 = 223.
    const int64_t m = static_cast<int64_t>(fl_width("m"));
    return qorhtml::saturate_int32(int64_t(size) * m + 3);
}

int RoundedInput::measure_line_height() const
{
    select_font(absolute_size(font_size));
    return fl_height();
}

int RoundedInput::measure_baseline() const
{
    select_font(absolute_size(font_size));
    // The distance from the top of a line to its baseline: height 18 and descent 4 give 14.
    return fl_height() - fl_descent();
}

void RoundedInput::apply_style_colors(uint32_t background, uint32_t text)
{
    color(css_color(background));
    // A text colour of 0 leaves text and caret as they were, while the background is set in either
    // case.
    if (text != 0) {
        text_color = css_color(text);
        caret_color = text_color;
    }
}

} // namespace qorgui
