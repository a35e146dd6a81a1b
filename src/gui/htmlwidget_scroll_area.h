#pragma once

#include "gui/htmlwidget.h"
#include "gui/widgets/kinetic_curve.h"
#include "gui/widgets/nav_group.h"
#include "gui/widgets/velocity_tracker.h"

#include <cstdint>
#include <optional>

namespace qorgui {

// One direction of a move by a pointer motion: the new offset and the motion left over for the
// enclosing scrollable (the excess beyond either end; all of -delta when the direction does not
// scroll).
struct AxisMove {
    int offset;
    int remainder;
};
AxisMove move_axis(int offset, int delta, int largest, bool scrolls);

// The horizontal offset of a ticker or marquee (modes 4 to 9) `elapsed_ms` after it started, with
// the speed number `parameter` (0 or less: 50 pixels a second), the visible width and the content
// width it started with; none when the mode's movement ends (content not wider than the view).
std::optional<int> ticker_offset(int mode, int64_t elapsed_ms, int parameter, int visible, int content);
// Where a ticker or marquee starts before its first step.
int ticker_start(int mode, int visible, int content);

// Marks a widget's rectangle for a full repaint in the dialog that holds it, cut to every scroll
// area on the way up; nothing when an area leaves none of it in view.
void damage_through_areas(Fl_Widget& widget);

// A box with an overflow value on screen: a toolkit group holding the widgets of the box's content,
// painting the box through the engine at its own offsets, dragged and flung by the pointer, or
// moving on its own as a ticker or marquee. Offsets are pixels of the zoomed content.
class HtmlWidget::HtmlScrollArea : public NavGroup, public qorhtml::HtmlCore::ScrollArea {
public:
    // The value of scroll_x while a ticker has not been drawn yet.
    static constexpr float kNotStarted = -30000.0f;

    // An empty group, the toolkit's current one until end(); tickers arm their timer.
    HtmlScrollArea(HtmlWidget* widget, int mode);
    // Every timer of the area goes first; the toolkit deletes the children.
    ~HtmlScrollArea() override;

    void draw() override;
    int handle(int event) override;

    void end() override;
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    void attach_block(Block* box) override;
    void set_mode(int parameter) override;

    // Moves the content by a pointer motion (positive dx moves it right); what cannot be used goes
    // to the nearest enclosing scroll area or dialog.
    void scroll_by(int dx, int dy);
    // Shows the indicators for the indicator time (for ever when it is negative; never when 0).
    void show_indicators();
    // Damages the dialog over the area's rectangle, so that the box is painted again whole.
    void redraw_area();
    // The sizes of the box at the current zoom, from its layout.
    void update_sizes();
    int largest_x() const;
    int largest_y() const;

    static void kinetic_timer(void* data);
    static void ticker_timer(void* data);
    static void hide_timer(void* data);

    VelocityTracker tracker;
    int speed = 0; // the number after a ticker or marquee keyword
    KineticCurve kinetic_x, kinetic_y;
    int ticker_visible = 0, ticker_content = 0; // widths when the ticker started
    int ticker_started = 0;                     // now_ms
    bool indicators_visible = false;
    int indicator_color = -1;
    int indicator_time = -1; // milliseconds; negative: always, 0: never
    int visible_width = 0, content_width = 0, visible_height = 0, content_height = 0;
    float zoom = 1.0f;
    HtmlWidget* widget;
    Block* box = nullptr;

private:
    void paint();
};

} // namespace qorgui
