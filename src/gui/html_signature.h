#pragma once

#include "gui/htmlwidget.h"
#include "gui/siginput.h"

#include <optional>
#include <string>

namespace qorgui {

// A dialog's signature element: the signature box as the engine's Input. Its value is the box's
// (the point list or a file written when it is read); setting it loads a point list.
class HtmlWidget::HtmlSignature : public SignatureInput, public qorhtml::HtmlCore::Input {
public:
    // Built at (0, 0, 10, 10).
    HtmlSignature(HtmlWidget* owner, Block* block);
    // Leaves the owner's input list.
    ~HtmlSignature() override;

    // The box's handling; after a press the dialog checks its values.
    int handle(int event) override;
    // The element's box and border colours (state 0: no focus or inactive look), then the box and
    // the strokes. Serves the engine's drawing walk as well.
    void draw() override;

    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override { return w(); }
    int preferred_height() const override { return h(); }
    int baseline() const override { return h(); }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    bool take_focus() override { return Fl_Widget::take_focus() != 0; }
    void set_value(const std::string& text) override { load_points(text); }
    std::string value() const override { return SignatureInput::value(); }

    HtmlWidget* owner;
    Block* block;
};

// The signature element's part of the input factory (kind 16): trigger, output, line width,
// "loadsig", the pen (CSS color, default black) and background (CSS background-color, default
// white) colours of `table` (which may be null), name and action, and the dialog's timers
// restarted at every stroke event. The factory's common steps (callback, autofocus, the input
// list) are the caller's.
qorhtml::HtmlCore::Input* create_signature_element(HtmlWidget& owner, qorhtml::HtmlCore::Block* block,
                                                   const qorhtml::HtmlCore::Attributes& attributes,
                                                   qorhtml::HtmlCore::DeclarationTable table);

// What the dialog's value check counts for a signature: "0" without points, "1" with (reading the
// value itself could write a file or grab the screen); none for an input that is no signature.
std::optional<std::string> signature_check_value(const HtmlWidget::Input* input);

} // namespace qorgui
