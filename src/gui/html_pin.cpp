/*
 * Builds the PIN elements of a dialog and ties them to its timers, styles and layout.
 * create_pin_element reads the mode attribute and makes either a training pad or a PIN field,
 * which in navigator mode takes no room. Both kinds tell the dialog about user activity before
 * their base class handles the event, and both leave the dialog's inputs when destroyed. The PIN
 * field takes its colours and borders from its block again at each drawing, for the state the
 * element is in then.
 */
#include "gui/html_pin.h"

#include "common/base/saturate.h"
#include "common/css/css.h"
#include "common/engine/block.h"
#include "common/engine/style/font_style.h"
#include "common/geometry/css_box.h"
#include "gui/attribute_texts.h"
#include "gui/element_look.h"

#include <FL/Fl.H>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace qorgui {

namespace {

// The rounded input's alignment of a CSS text-align: right 2, center 1, any other text 0; -1
// leaves the field's default.
int alignment_of(const char* text_align)
{
    // No declared alignment is kept apart from "left", so the caller can leave the field as it is.
    if (!text_align)
        return -1;
    if (std::strcmp(text_align, "right") == 0)
        return 2;
    if (std::strcmp(text_align, "center") == 0)
        return 1;
    return 0;
}

// A PIN element without a look of its own (training, navigator) takes no room: its box loses
// every border, background and padding the page gave it.
void plain_box(qorhtml::HtmlCore::Block* block)
{
    if (block)
        block->box.reset(new qorhtml::CSSBox);
}

} // namespace

// The 10 by 10 rectangle holds until set_geometry gives the real one. The base class gets the
// address of the dialog's pin_keys, not a copy, or null without a dialog.
HtmlWidget::HtmlPin::HtmlPin(HtmlWidget* owner, Block* block, const PinSettings& settings, int size,
                             int inactivity_delay_ms)
    : PinInput(0, 0, 10, 10, settings.min_digits, settings.max_digits, settings.algorithm, settings.mask_char,
               settings.bypass, settings.auto_enter, settings.clear_all, owner ? &owner->pin_keys : nullptr,
               settings.navigator),
      owner(owner), block(block), size(size), inactivity_delay_ms(inactivity_delay_ms)
{
}

HtmlWidget::HtmlPin::~HtmlPin()
{
    if (owner)
        leave_inputs(*owner, this);
}

int HtmlWidget::HtmlPin::handle(int event)
{
    // the value-change hook is the application's and may replace the dialog
    Fl_Widget_Tracker self(this);
    switch (event) {
    case FL_KEYDOWN:
        // A positive delay is set on the dialog at each key press, in place of the plain restart
        // of its timers.
        if (inactivity_delay_ms > 0)
            owner->set_inactivity_delay(inactivity_delay_ms);
        else
            owner->restart_timers();
        // Runs before PinInput::handle, so it sees the values as they were before this key; the
        // check at key release comes after the press was handled.
        owner->check_values_changed(false);
        break;
    case FL_RELEASE:
    case FL_KEYUP:
        owner->restart_timers();
        owner->check_values_changed(false);
        break;
    case FL_PUSH:
    case FL_DRAG:
    case FL_SHORTCUT:
        owner->restart_timers();
        break;
    default:
        break;
    }
    // Once the hook has destroyed this field, no member may be touched. The event counts as
    // handled, so nothing else acts on it.
    if (self.deleted())
        return 1;
    return PinInput::handle(event);
}

void HtmlWidget::HtmlPin::draw()
{
    const int look = element_state(*this);
    ElementDrawingState drawing(*owner, look);
    // Marks the whole field as damaged so the base class does not draw just a part of it.
    damage(FL_DAMAGE_ALL);
    background_painter = nullptr;
    if (block) {
        const uint32_t background = block->background_color[look];
        apply_style_colors(background, block->font ? block->font->color[look] : 0);
        // a transparent background is white in a PIN field
        if (background == 0)
            color(FL_WHITE);
        box_from_block(*this, *block, look);
    }
    PinInput::draw();
    clear_damage();
}

void HtmlWidget::HtmlPin::timeouts(double& timeout, double& idle) const
{
    timeout = owner->timeout_period;
    idle = owner->idle_period;
}

void HtmlWidget::HtmlPin::set_geometry(int x, int y, int w, int h, float zoom)
{
    this->zoom = zoom;
    rounded_box.set_box(x, y, w, h);
    resize(x, y, w, h);
    if (block)
        box_from_block(*this, *block, element_state(*this));
}

// The casts are needed because the base class's measuring methods are not const. A measure of 120
// gives 119; the subtraction is made in 64 bits so it cannot overflow.
int HtmlWidget::HtmlPin::preferred_width() const
{
    if (state.navigator)
        return 0;
    // the text field's measure selects the field's font; a PIN field is one pixel narrower
    const int64_t width = int64_t(const_cast<HtmlPin*>(this)->measure_preferred_width(size)) - 1;
    return qorhtml::saturate_int32(width);
}

// Zero for a navigator, as for its width and baseline; together with the emptied box this keeps
// the element out of the layout.
int HtmlWidget::HtmlPin::preferred_height() const
{
    return state.navigator ? 0 : const_cast<HtmlPin*>(this)->measure_line_height();
}

int HtmlWidget::HtmlPin::baseline() const
{
    return state.navigator ? 0 : const_cast<HtmlPin*>(this)->measure_baseline();
}

HtmlWidget::HtmlPinTraining::HtmlPinTraining(HtmlWidget* owner, Block* block, KeySource keys)
    : PinTraining(0, 0, 0, 0, std::move(keys)), owner(owner), block(block)
{
    box(FL_NO_BOX);
}

HtmlWidget::HtmlPinTraining::~HtmlPinTraining()
{
    if (owner)
        leave_inputs(*owner, this);
}

// User input restarts the dialog's timers; other events go straight to the base class. Values are
// not checked for changes here, unlike in HtmlPin.
int HtmlWidget::HtmlPinTraining::handle(int event)
{
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_KEYDOWN:
    case FL_KEYUP:
    case FL_SHORTCUT:
        owner->restart_timers();
        break;
    default:
        break;
    }
    return PinTraining::handle(event);
}

// The zoom is ignored: the pad is sized by its rectangle alone.
void HtmlWidget::HtmlPinTraining::set_geometry(int x, int y, int w, int h, float)
{
    resizing = false;
    resize(x, y, w, h);
}

// Returns a new object that nothing here keeps, so the caller has to take it over. The block may
// be null.
qorhtml::HtmlCore::Input* create_pin_element(HtmlWidget& owner, qorhtml::HtmlCore::Block* block,
                                             const qorhtml::HtmlCore::FontStyle& font,
                                             const qorhtml::HtmlCore::Attributes& attributes,
                                             qorhtml::HtmlCore::DeclarationTable table,
                                             PinTraining::KeySource keys)
{
    const std::string mode = get_attribute(attributes, "mode", nullptr);
    // Training returns before any PIN setting is read, and it is the one mode that uses keys.
    if (mode == "training") {
        auto* training = new HtmlWidget::HtmlPinTraining(&owner, block, std::move(keys));
        training->set_name(get_attribute(attributes, "name", nullptr));
        training->set_action(get_attribute(attributes, "action", nullptr));
        plain_box(block);
        return training;
    }
    // Filled in completely before the field is made, because the constructor passes the settings
    // on to the base class by value.
    PinSettings settings;
    settings.min_digits = number_or(attributes, "minlength", 4);
    settings.max_digits = number_or(attributes, "maxlength", 12);
    settings.navigator = mode == "navigator";
    if (settings.navigator)
        plain_box(block);
    settings.algorithm = owner.get_int_property(dialog_property::kPinAlgorithm);
    // The property is an int, of which the low 16 bits are kept as the mask character.
    settings.mask_char = static_cast<uint16_t>(owner.get_int_property(dialog_property::kPasswordChar));
    settings.bypass = owner.get_int_property(dialog_property::kPinBypassKey);
    settings.auto_enter = owner.get_int_property(dialog_property::kPinAutoEnter) != 0;
    settings.clear_all = owner.get_int_property(dialog_property::kPinClearAll) != 0;
    const int inactivity_delay_ms = owner.get_int_property(dialog_property::kPinInactivityDelay);
    int size = number_or(attributes, "size", 0);
    // Catches a size written as 0 as well as a missing one; both give 10.
    if (size == 0)
        size = 10;
    auto* pin = new HtmlWidget::HtmlPin(&owner, block, settings, size, inactivity_delay_ms);
    pin->font = owner.font_for(font);
    pin->font_size = font.size;
    pin->beep_on_error = owner.get_int_property(dialog_property::kInputErrorBeep) != 0;
    pin->set_name(get_attribute(attributes, "name", nullptr));
    pin->set_action(get_attribute(attributes, "action", nullptr));
    // Without a table, or without a text-align in its first entry, the result is -1 and the field
    // keeps its own alignment.
    const int align = alignment_of(table ? table[0][qorhtml::CSS::TEXT_ALIGN] : nullptr);
    if (align >= 0)
        pin->align = align;
    return pin;
}

} // namespace qorgui
