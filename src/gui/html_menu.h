#pragma once

#include "common/engine/style/font_style.h"
#include "gui/input_adapter.h"
#include "gui/widgets/kinetic_curve.h"
#include "gui/widgets/rounded_widget.h"
#include "gui/widgets/velocity_tracker.h"

#include <string>
#include <vector>

namespace qorgui {

// A select element shown as a list: one row per option in a rounded box, the selected one
// highlighted. Rows scroll by dragging with a kinetic fling; Up and Down and the dialog's commands
// move the selection; a tap on a row fires the element, whose value and action are the selected
// option's.
class HtmlWidget::HtmlMenu : public ToolkitDraw<RoundedWidget>, public EngineDraw {
public:
    // A release this close to the press (travelled distance) is a tap.
    static constexpr int kTapDistance = 24;

    HtmlMenu(HtmlWidget* owner, Block* block, int x, int y, int w, int h);
    ~HtmlMenu() override;

    int handle(int event) override;
    // Damages the list's rectangle in its dialog.
    void refresh() override;

    // Keeps the scroll position at a new zoom; an unchanged rectangle and zoom change nothing.
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override;
    int preferred_height() const override;
    int baseline() const override;
    void add_option(const std::string& label, const std::string& value, const std::string& action) override;
    std::string value() const override;
    // Selects the first option of that value; none: the selection stays.
    void set_value(const std::string& value) override;
    std::string action() const override;
    bool take_focus() override;
    // The index limited to -1 .. count - 1; the next drawing shows the selected row.
    void select_option(int index) override;

    // A move of the dialog's commands: "up", "down" (wrapping at the ends with `wrap`), "left",
    // "right" (by a size argument of the list's width); other commands do nothing.
    void navigate(const std::string& command, const std::string& argument, bool wrap);
    // Shows the scroll indicators, hidden again after indicator_ms when that is positive.
    void show_indicators();
    // Timer call-backs; the datum is the list.
    static void fling_timer(void* data);
    static void indicator_hide_timer(void* data);

    int scroll_flags = 0; // bit 0 the rows are taller than the box, bit 1 wider
    float scroll_x = 0.0f, scroll_y = 0.0f;
    HtmlWidget* owner;
    Block* block;
    VelocityTracker tracker;
    KineticCurve kinetic_x, kinetic_y;
    bool indicators_visible;
    int indicator_color; // RGBA; -1 unset
    int indicator_ms;    // -1 unset: no time limit; 0: never shown
    Fl_Font font = 0;
    int font_size = 14;
    int max_text_width = 0; // widest row at the current zoom; 0 not measured
    std::vector<std::string> values;
    std::vector<std::string> actions;
    std::vector<std::string> labels; // visual order
    int selected = -1;
    bool scroll_to_selection = false;
    bool rtl = false;
    int rows = 10;
    // The element's font: rows are measured and drawn through the dialog in it.
    FontStyle font_style;

protected:
    void draw_widget() override;
    void draw_element() override;

private:
    // Makes the dialog's font the element's at a pixel size.
    void use_font(int size) const;
    int line_height(int size) const;
    // The element's content box (the widget inside its borders without an element).
    void content_box(int& x, int& y, int& w, int& h) const;
    void draw_rows(int x, int y, int w, int h, int line, int descent);
    int handle_push();
    int handle_release();
    void start_fling(int vx, int vy);
};

} // namespace qorgui
