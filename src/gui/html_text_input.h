#pragma once

#include "gui/input_adapter.h"
#include "gui/widgets/rounded_input.h"

#include <string>

namespace qorgui {

// The text, number, mask and password elements: a rounded text field (which does all editing and
// drawing) styled from the page's CSS for its state, reporting Enter to the dialog while it has
// an action.
class HtmlWidget::HtmlTextInput : public ToolkitDraw<RoundedInput>, public EngineDraw {
public:
    HtmlTextInput(HtmlWidget* owner, Block* block, int size);
    ~HtmlTextInput() override;

    int handle(int event) override;
    // Damages the field's rectangle in its dialog, then redraws the field.
    void refresh() override;

    void set_geometry(int x, int y, int w, int h, float zoom) override;
    // Measured in the field's font at its absolute size: size x the width of "m" + 3, the line
    // height, and the line height less the descent.
    int preferred_width() const override;
    int preferred_height() const override;
    int baseline() const override;
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    // Connects the field to the dialog's actions only while the action is not empty.
    void set_action(const std::string& action) override;
    // The text; "0" for an empty number.
    std::string value() const override { return TextInputState::value(); }
    void set_value(const std::string& text) override { RoundedInput::set_value(text); }
    bool take_focus() override;

    HtmlWidget* owner;
    Block* block;
    int size; // the "size" attribute, 0 read as 10

protected:
    void draw_widget() override;
    // the dialog draws its elements in z order within its document: the field draws at once
    void draw_element() override { draw_widget(); }
};

} // namespace qorgui
