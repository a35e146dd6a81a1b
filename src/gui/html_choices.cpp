// The drop-down choice and the range slider of the dialog.
#include "gui/html_choices.h"

#include "common/base/bidi_line.h"
#include "common/base/encoding.h"
#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/engine/style/font_style.h"
#include "gui/htmlwidget_elements.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qorgui {

namespace {

// A label in visual order.
std::string visual_label(const std::string& label, bool rtl)
{
    // Reordering works on code points, so the label leaves UTF-8 here and returns to it below.
    qorhtml::BidiLine line(qorhtml::utf8ToUcs4(label), rtl);
    return qorhtml::ucs4ToUtf8(line.visual());
}

// The text the toolkit draws as the label itself: it reads "&" as the mark of an underlined
// character and "@" as the start of a symbol (the last "@" of a label, and a leading one), and
// draws "&&" as "&" and "@@" as "@" wherever they stand: both are doubled.
std::string literal_item_text(const std::string& label)
{
    std::string text;
    text.reserve(label.size() + 2);
    for (char c : label) {
        // "Tom & Co" becomes "Tom && Co", which the toolkit draws with a single mark.
        text += c;
        if (c == '&' || c == '@')
            text += c;
    }
    return text;
}

} // namespace

// ---- HtmlChoice

HtmlWidget::HtmlChoice::HtmlChoice(HtmlWidget* owner, Block* block)
    : ToolkitDraw<Fl_Choice>(0, 0, 10, 10), owner(owner), block(block)
{
}

// Members are destroyed before the toolkit base class, whose destructor would otherwise run with a
// menu pointer to freed items.
HtmlWidget::HtmlChoice::~HtmlChoice()
{
    // the items are ours: the toolkit must not look at them any more
    menu(nullptr);
    leave_inputs(*owner, this);
}

int HtmlWidget::HtmlChoice::handle(int event)
{
    if (event == FL_SHORTCUT && Fl::test_shortcut(static_cast<Fl_Shortcut>(shortcut))) {
        // Taking the focus can run callbacks that delete this choice, so the tracker is asked
        // before any member is used again. The key counts as handled either way.
        Fl_Widget_Tracker self(this);
        // the widget losing the focus may act on it
        take_focus();
        if (self.exists())
            owner->scroll_into_view(this);
        return 1;
    }
    return handle_with_focus_rule(*owner, *this, event, [&] { return Fl_Choice::handle(event); });
}

void HtmlWidget::HtmlChoice::set_geometry(int x, int y, int w, int h, float zoom)
{
    // With a block, the size starts from the element's font on each call, so repeated layouts do
    // not compound the zoom: 16 at zoom 1.5 gives 24 every time.
    const int size = block ? block->font->size : textsize();
    textsize(qorhtml::round_to_int(static_cast<float>(size) * zoom));
    resize(x, y, w, h);
}

int HtmlWidget::HtmlChoice::preferred_width() const
{
    // The labels are measured without the doubled marks of texts_, as they will appear. A widest
    // label of 80 in a frame taking 4 gives 80 + 4 + 28 = 112; without options only the last two
    // remain.
    int widest = 0;
    for (const std::string& label : labels_) {
        int dx, dy, w, h;
        owner->text_extents(label.c_str(), static_cast<int>(std::min<size_t>(label.size(), INT32_MAX)), dx,
                            dy, w, h);
        widest = std::max(widest, w);
    }
    const Fl_Boxtype frame = box() ? box() : down_box();
    return widest + Fl::box_dw(frame) + 28;
}

int HtmlWidget::HtmlChoice::preferred_height() const
{
    return owner->font_height() + Fl::box_dh(down_box());
}

int HtmlWidget::HtmlChoice::baseline() const
{
    // Counted from the top edge: with font height 20, descent 4 and a frame of 4 in all, 2 of it
    // above, the height is 24 and the baseline 24 - 4 - 2 = 18.
    return preferred_height() - owner->font_descent() - Fl::box_dy(down_box());
}

void HtmlWidget::HtmlChoice::add_option(const std::string& label, const std::string& value,
                                        const std::string& action)
{
    // values, actions, labels_ and texts_ grow together, so one index names the same option in
    // each of them.
    values.push_back(value);
    actions.push_back(action);
    labels_.push_back(visual_label(label, rtl));
    texts_.push_back(literal_item_text(labels_.back()));
    // the item is built with its text in place: nothing of the label is read as menu syntax
    Fl_Menu_Item item{};
    // The item keeps a bare pointer, so the string in texts_ must stay at its address for as long
    // as the menu is in use.
    item.text = texts_.back().c_str();
    // The array ends in a zeroed item, the toolkit's end mark. A new option overwrites the old
    // mark and a fresh one follows, so two options make three items.
    if (items_.empty())
        items_.push_back(item);
    else
        items_.back() = item;
    items_.push_back(Fl_Menu_Item{});
    // Growing items_ may move the array, so the menu is set again each time. That resets the
    // toolkit's selection, which is why it is saved first and put back afterwards.
    const int selected = Fl_Choice::value();
    menu(items_.data());
    Fl_Choice::value(selected);
}

std::string HtmlWidget::HtmlChoice::value() const
{
    // The index is negative while nothing is selected, which reads as the empty text.
    const int i = Fl_Choice::value();
    return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : std::string();
}

void HtmlWidget::HtmlChoice::set_value(const std::string& text)
{
    // Of several options with the same value the first is selected; a text matching none selects
    // the first option.
    auto it = std::find(values.begin(), values.end(), text);
    Fl_Choice::value(it == values.end() ? 0 : static_cast<int>(it - values.begin()));
}

std::string HtmlWidget::HtmlChoice::action() const
{
    const int i = Fl_Choice::value();
    return i >= 0 && static_cast<size_t>(i) < actions.size() ? actions[static_cast<size_t>(i)]
                                                             : std::string();
}

bool HtmlWidget::HtmlChoice::take_focus()
{
    return Fl_Widget::take_focus() != 0;
}

void HtmlWidget::HtmlChoice::select_option(int index)
{
    // Negative numbers are tested first because the cast would turn them into huge ones. Unlike
    // set_value, an index out of range asks for no selection, not for the first option.
    if (index < 0 || static_cast<size_t>(index) >= values.size())
        index = -1;
    Fl_Choice::value(index);
}

void HtmlWidget::HtmlChoice::step(const std::string& direction)
{
    const int i = Fl_Choice::value();
    if (i < 0) {
        // size() counts the end mark too, so more than 1 means there is at least one option. From
        // no selection, "down" enters the list at its top and "up" does nothing.
        if (direction == "down" && size() > 1)
            Fl_Choice::value(0);
        return;
    }
    // The selection does not wrap around. With three options size() is 4, so "down" at index 2
    // still tries 3, the end mark, and the selection stays at 2.
    if (direction == "up" && i > 0)
        Fl_Choice::value(i - 1);
    else if (direction == "down" && i + 1 < size())
        Fl_Choice::value(i + 1); // the toolkit refuses the terminator
}

void choice_step(HtmlWidget::Input* choice, const std::string& method)
{
    // A null pointer or an input of another kind makes the cast give null, and the step is
    // ignored.
    if (auto* list = dynamic_cast<HtmlWidget::HtmlChoice*>(choice))
        list->step(method);
}

void HtmlWidget::HtmlChoice::draw_widget()
{
    if (!visible() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    const int s = element_state(*this);
    ElementDrawingState state(*owner, s);
    // Chosen anew at each drawing, because focus and activity change the state; it must be set
    // before the toolkit paints the box with it.
    color(RoundedWidget::css_color(block ? block->background_color[s] : 0));
    Fl_Choice::draw();
}

void HtmlWidget::HtmlChoice::draw_element()
{
    draw_widget();
}

// ---- HtmlRange

HtmlWidget::HtmlRange::HtmlRange(HtmlWidget* owner, Block* block, bool vertical)
    : ToolkitDraw<Fl_Slider>(0, 0, 10, 10), owner(owner), block(block), vertical(vertical)
{
    type(vertical ? FL_VERT_SLIDER : FL_HOR_SLIDER);
    box(FL_THIN_UP_BOX);
    // The callback waits for the release, so a drag fires the action once and not at every step.
    when(FL_WHEN_RELEASE);
}

HtmlWidget::HtmlRange::~HtmlRange()
{
    leave_inputs(*owner, this);
}

int HtmlWidget::HtmlRange::handle(int event)
{
    return handle_with_focus_rule(*owner, *this, event, [&] { return Fl_Slider::handle(event); });
}

void HtmlWidget::HtmlRange::set_geometry(int x, int y, int w, int h, float)
{
    resize(x, y, w, h);
}

std::string HtmlWidget::HtmlRange::value() const
{
    char text[32];
    // %g writes up to six significant digits without trailing zeros: 50.0 reads "50" and 0.25
    // reads "0.25".
    std::snprintf(text, sizeof text, "%g", Fl_Slider::value());
    return text;
}

void HtmlWidget::HtmlRange::set_value(const std::string& text)
{
    // atof gives 0 for a text that does not start with a number.
    Fl_Slider::value(std::atof(text.c_str()));
}

bool HtmlWidget::HtmlRange::take_focus()
{
    return Fl_Widget::take_focus() != 0;
}

void HtmlWidget::HtmlRange::draw_widget()
{
    if (!visible() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    const int s = element_state(*this);
    ElementDrawingState state(*owner, s);
    // the colours as RGB, alpha cleared: a transparent background is black here
    if (block) {
        color(block->background_color[s] & 0xFFFFFF00u);
        selection_color(block->font->color[s] & 0xFFFFFF00u);
    }
    Fl_Slider::draw();
}

void HtmlWidget::HtmlRange::draw_element()
{
    draw_widget();
}

} // namespace qorgui
