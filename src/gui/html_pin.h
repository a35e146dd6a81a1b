#pragma once

#include "gui/htmlwidget.h"
#include "gui/pininput.h"
#include "gui/pintraining.h"

#include <string>
#include <utility>
#include <vector>

namespace qorgui {

// A dialog's PIN element: the PIN field as the engine's Input. Its value is the field's (the
// digit count, or how the entry ended); key and pointer activity counts as activity of the dialog.
class HtmlWidget::HtmlPin : public PinInput, public qorhtml::HtmlCore::Input {
public:
    // Built at (0, 0, 10, 10); the field starts polling the pad at once (see PinInput).
    HtmlPin(HtmlWidget* owner, Block* block, const PinSettings& settings, int size, int inactivity_delay_ms);
    // Leaves the owner's input list; the field then cancels an active entry.
    ~HtmlPin() override;

    // Key down: the inactivity delay (or the timers) restart and the values are checked; press,
    // release, drag, key up and shortcut restart the timers, release and key up check the values.
    int handle(int event) override;
    // The element's colours and box for the drawing state, then the field. Serves the engine's
    // drawing walk as well.
    void draw() override;
    // The dialog's timeout and idle-timeout in seconds.
    void timeouts(double& timeout, double& idle) const;

    void set_geometry(int x, int y, int w, int h, float zoom) override;
    // 0 x 0 for a navigator PIN, else `size` m's plus 2 by the line height.
    int preferred_width() const override;
    int preferred_height() const override;
    int baseline() const override;
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    bool take_focus() override { return Fl_Widget::take_focus() != 0; }
    std::string value() const override { return state.value; }

    HtmlWidget* owner;
    Block* block;
    int size;                // "size": the width in m's
    int inactivity_delay_ms; // the PIN inactivity delay; 0: the dialog's own
};

// The PIN training element: the training widget laid over the dialog, as the engine's Input. It
// takes no room and its value is always "0".
class HtmlWidget::HtmlPinTraining : public PinTraining, public qorhtml::HtmlCore::Input {
public:
    HtmlPinTraining(HtmlWidget* owner, Block* block, KeySource keys);
    ~HtmlPinTraining() override;

    // Press, release, drag, key down, key up and shortcut restart the dialog's timers.
    int handle(int event) override;
    void draw() override { PinTraining::draw(); }

    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override { return 0; }
    int preferred_height() const override { return 0; }
    int baseline() const override { return 0; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    bool take_focus() override { return Fl_Widget::take_focus() != 0; }
    std::string value() const override { return "0"; }

    HtmlWidget* owner;
    Block* block;
};

// The dialog's PIN keypad as it is now: the rectangle and code of every {button, code} entry whose
// button exists (a null entry is left out). A template so that it is made where the button class
// is complete: `live_pin_keys(owner.pin_keys)`.
template <class Button>
std::vector<PinKey> live_pin_keys(const std::vector<std::pair<Button*, int>>& pin_keys)
{
    std::vector<PinKey> keys;
    for (const auto& entry : pin_keys)
        if (const Fl_Widget* button = entry.first)
            keys.push_back(PinKey{button->x(), button->y(), button->w(), button->h(), entry.second});
    return keys;
}

// The PIN element's part of the input factory (kind 8): an HtmlPinTraining when "mode" is
// "training" (the keypad read from `keys` at each event), else an HtmlPin with the dialog's PIN
// properties, the element's length, size, font and alignment (text-align of `table`, which may be
// null). Name and action are set; the factory's common steps (callback, access key, autofocus,
// the input list) are the caller's.
qorhtml::HtmlCore::Input* create_pin_element(HtmlWidget& owner, qorhtml::HtmlCore::Block* block,
                                             const qorhtml::HtmlCore::FontStyle& font,
                                             const qorhtml::HtmlCore::Attributes& attributes,
                                             qorhtml::HtmlCore::DeclarationTable table,
                                             PinTraining::KeySource keys);

} // namespace qorgui
