#pragma once

#include "common/geometry/rounded_box.h"

#include <FL/Fl_Widget.H>

#include <cstdint>
#include <vector>

namespace qorgui {

// The base of the dialog's form controls: a widget that paints itself from a rounded box, each
// border side in its own colour and the inside in a fill colour or through a background painter,
// which the toolkit's box types cannot do. Colours are toolkit colours (an RGB value 0xRRGGBBnn
// or an index below 256); 255 means "no colour": a side or fill of 255 is not painted.
class RoundedWidget : public Fl_Widget {
public:
    typedef qorhtml::RoundedBox::Rect Rect;
    typedef void (*BackgroundPainter)(void* data, int x, int y, int w, int h);

    static constexpr Fl_Color kNoColor = 255;

    // The toolkit colour of an engine colour 0xRRGGBBAA as the dialog's controls take it: fully
    // transparent is no colour (255), black of any alpha the colour map's black (56), any other
    // value the RGB colour itself (the toolkit ignores its low byte).
    static Fl_Color css_color(uint32_t rgba);

    // The box covers the widget with borders of 2 pixels and square corners.
    RoundedWidget(int x, int y, int w, int h, const char* label = nullptr);

    // Paints the box in the normal or pressed look; with inner_out, also hands the rectangles of
    // the inside to the caller (for a paint mask over its content).
    void draw_rounded_box(bool pressed, std::vector<Rect>* inner_out);
    // The box only, no label: derived classes draw their content themselves.
    void draw() override;
    // Asks for a redraw; adapters inside a dialog damage only their rectangle there. Every change
    // of the look goes through here.
    virtual void refresh();

    // Placed apart from the widget's rectangle: whoever moves the widget sets both.
    qorhtml::RoundedBox rounded_box;
    float zoom = 1.0f;
    // Paints the inside (within a paint mask over it) instead of the fill colour; null for none.
    BackgroundPainter background_painter = nullptr;
    void* background_painter_data = nullptr;
    // Top, right, bottom, left: light top and left, dark right and bottom; reversed when pressed.
    Fl_Color border_colors[4] = {0xE5E5E5FF, 0x454545FF, 0x454545FF, 0xE5E5E5FF};
    Fl_Color pressed_border_colors[4] = {0x454545FF, 0xE5E5E5FF, 0xE5E5E5FF, 0x454545FF};
    // 1 limits runs of digit keys (digit_run.h); 0 resets the run on every key the widget handles.
    int digit_limit = 0;

private:
    void paint_inside(Fl_Color fill, std::vector<Rect>* inner_out);
};

} // namespace qorgui
