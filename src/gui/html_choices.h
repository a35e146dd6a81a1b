#pragma once

#include "gui/input_adapter.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Slider.H>

#include <deque>
#include <string>
#include <vector>

namespace qorgui {

// A select element shown as a drop-down list. Option i is menu item i, value i and action i; the
// items are made from the labels directly (no menu syntax is read in them) and show them as
// written, in visual order.
class HtmlWidget::HtmlChoice : public ToolkitDraw<Fl_Choice>, public EngineDraw {
public:
    HtmlChoice(HtmlWidget* owner, Block* block);
    ~HtmlChoice() override;

    int handle(int event) override;

    // The text size follows the element's font at the zoom.
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override;
    int preferred_height() const override;
    int baseline() const override;
    void add_option(const std::string& label, const std::string& value, const std::string& action) override;
    // The selected option's value ("" when none is selected).
    std::string value() const override;
    // Selects the first option of that value, else item 0.
    void set_value(const std::string& value) override;
    // The selected option's action ("" when none is selected).
    std::string action() const override;
    bool take_focus() override;
    // An index outside the options clears the selection.
    void select_option(int index) override;
    // Moves the selection one "up" or "down"; "down" with nothing selected selects the first.
    void step(const std::string& direction);

    HtmlWidget* owner;
    Block* block;
    bool rtl = false;
    int shortcut = 0; // toolkit key that focuses the choice; 0 never matches
    std::vector<std::string> values;
    std::vector<std::string> actions;

protected:
    void draw_widget() override;
    void draw_element() override;

private:
    std::vector<std::string> labels_; // visual order, as shown
    std::deque<std::string> texts_;   // the item texts: labels with the toolkit's markers doubled
    std::vector<Fl_Menu_Item> items_; // one per option, then the terminator
};

// A range element: a slider whose value reads as "%g".
class HtmlWidget::HtmlRange : public ToolkitDraw<Fl_Slider>, public EngineDraw {
public:
    HtmlRange(HtmlWidget* owner, Block* block, bool vertical);
    ~HtmlRange() override;

    int handle(int event) override;

    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override { return vertical ? 20 : 150; }
    int preferred_height() const override { return vertical ? 150 : 20; }
    int baseline() const override { return 20; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    std::string value() const override;
    // The text read as a decimal number (0 when it is none).
    void set_value(const std::string& value) override;
    bool take_focus() override;

    HtmlWidget* owner;
    Block* block;
    bool vertical;

protected:
    void draw_widget() override;
    void draw_element() override;
};

} // namespace qorgui
