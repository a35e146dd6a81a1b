#pragma once

#include "gui/signature/signature_input_state.h"
#include "gui/widgets/rounded_widget.h"

#include <string>

namespace qorgui {

// The signature box: a rounded widget in which the user writes with the pointer. The strokes are
// kept by SignatureInputState as points in the box's unzoomed content coordinates and drawn as
// lines in the label colour on the widget colour. The value is the JSON point list, or the path
// of a PNG, G4 TIFF or PPM file written when it is read (the PPM is the box's inside as the screen
// shows it). Toolkit thread only.
class SignatureInput : public RoundedWidget {
public:
    typedef void (*ChangedCallback)(void* data);

    SignatureInput(int x, int y, int w, int h, const char* label = nullptr);

    // Press, drag and release add points (and end strokes); the stroke that reaches `trigger`
    // fires the widget's callback, last.
    int handle(int event) override;
    // The box, then (on a full redraw) the strokes clipped to its inside; nothing at all while the
    // line width is 0 or less.
    void draw() override;

    // Replaces the points with a JSON point list when loading is allowed; nothing is redrawn.
    bool load_points(const std::string& text) { return state.load_points(text); }
    // The element's value in the output mode (see SignatureInputState::value).
    std::string value() const;
    // The inside of the box read from the widget's window as 8-bit RGB.
    ScreenGrab grab_inside() const;
    // Where the content starts on screen (the border's inner edge) and the zoom.
    CaptureGeometry geometry() const;

    // Called after every stroke event (the dialog restarts its timers); null for none.
    ChangedCallback changed_callback = nullptr;
    void* changed_data = nullptr;
    // points, stroke_count, trigger, output_mode, line_width, load_allowed
    SignatureInputState state;
};

} // namespace qorgui
