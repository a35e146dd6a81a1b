/*
 * Ties the signature box to the dialog and to the page's style. The factory turns the element's
 * attributes and CSS colours into the box's state, and hands the dialog to the box as the plain
 * pointer its change callback gets back. From then on strokes restart the dialog's timers through
 * that callback, while a press also has the dialog check its values, for which a signature counts
 * only as empty or not.
 */
#include "gui/html_signature.h"

#include "common/css/css.h"
#include "common/css/css_color.h"
#include "gui/attribute_texts.h"
#include "gui/element_look.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>

namespace qorgui {

namespace {

// A style text of the normal state, or `fallback` when absent or empty.
std::string style_text(qorhtml::HtmlCore::DeclarationTable table, int property, const char* fallback)
{
    const char* text = table ? table[0][property] : nullptr;
    return text && *text ? std::string(text) : std::string(fallback);
}

void restart_owner_timers(void* owner)
{
    // The cast is valid only because changed_data is set from an HtmlWidget pointer; a pointer to
    // one of its bases would not convert back correctly.
    static_cast<HtmlWidget*>(owner)->restart_timers();
}

} // namespace

HtmlWidget::HtmlSignature::HtmlSignature(HtmlWidget* owner, Block* block)
    : SignatureInput(0, 0, 10, 10), owner(owner), block(block)
{
}

HtmlWidget::HtmlSignature::~HtmlSignature()
{
    if (owner)
        leave_inputs(*owner, this);
}

int HtmlWidget::HtmlSignature::handle(int event)
{
    // Handling the event may delete this widget, so owner is read only after the tracker confirms
    // it still exists; result is a local and can be returned either way.
    Fl_Widget_Tracker self(this);
    const int result = SignatureInput::handle(event);
    if (event == FL_PUSH && self.exists() && owner)
        owner->check_values_changed(false);
    return result;
}

void HtmlWidget::HtmlSignature::draw()
{
    if (!visible() || as_window() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    // Marks the whole box for painting, since the engine's walk may call this with no damage set.
    damage(FL_DAMAGE_ALL);
    if (block)
        box_from_block(*this, *block, 0);
    SignatureInput::draw();
    clear_damage();
}

void HtmlWidget::HtmlSignature::set_geometry(int x, int y, int w, int h, float zoom)
{
    this->zoom = zoom;
    rounded_box.set_box(x, y, w, h);
    resize(x, y, w, h);
    if (block)
        box_from_block(*this, *block, 0);
}

qorhtml::HtmlCore::Input* create_signature_element(HtmlWidget& owner, qorhtml::HtmlCore::Block* block,
                                                   const qorhtml::HtmlCore::Attributes& attributes,
                                                   qorhtml::HtmlCore::DeclarationTable table)
{
    auto* signature = new HtmlWidget::HtmlSignature(&owner, block);
    signature->changed_callback = restart_owner_timers;
    signature->changed_data = &owner;
    signature->set_name(get_attribute(attributes, "name", ""));
    signature->set_action(get_attribute(attributes, "action", ""));
    signature->state.line_width = std::atoi(get_attribute(attributes, "linewidth", "1").c_str());
    signature->state.trigger = std::atoi(get_attribute(attributes, "trigger", "0").c_str());
    // Presence alone counts: loadsig="0" allows loading too.
    signature->state.load_allowed = attributes.count("loadsig") != 0;
    signature->state.output_mode =
        SignatureInputState::output_mode_of(get_attribute(attributes, "output", "raw"));
    // opaque black is toolkit colour 0; a transparent background is white (255)
    const uint32_t pen = qorhtml::parse_color(style_text(table, qorhtml::CSS::COLOR, "black"));
    // FLTK takes a colour whose upper 24 bits are zero as a palette index, so 0x000000FF would
    // select entry 255, white, instead of black.
    signature->labelcolor(pen == 0xFF ? 0 : pen);
    const uint32_t background =
        qorhtml::parse_color(style_text(table, qorhtml::CSS::BACKGROUND_COLOR, "white"));
    signature->color(background == 0 ? 255 : background == 0xFF ? 0 : background);
    return signature;
}

std::optional<std::string> signature_check_value(const HtmlWidget::Input* input)
{
    // A null input also fails the cast and gives no value.
    const auto* signature = dynamic_cast<const HtmlWidget::HtmlSignature*>(input);
    if (!signature)
        return std::nullopt;
    return std::string(signature->state.points.empty() ? "0" : "1");
}

} // namespace qorgui
