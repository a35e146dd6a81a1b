#pragma once

#include "gui/input_adapter.h"
#include "gui/widgets/rounded_button.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Widget.H>

#include <set>
#include <string>

namespace qorgui {

// The button element: a rounded button drawn wholly from the page's style (background, borders,
// radii, background and border images per state) with the element's content inside. It reports
// where it was last released and chooses its second action after a long press.
class HtmlWidget::HtmlButton : public ToolkitDraw<RoundedButton>, public EngineDraw {
public:
    // A press of at least this long (release more than 749 ms after the press) chooses action2.
    static constexpr int kLongPressMs = 750;

    HtmlButton(HtmlWidget* owner, Block* element);
    ~HtmlButton() override;

    int handle(int event) override;
    // Damages the button's rectangle in its dialog, which paints it within its document.
    void refresh() override;

    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override { return w(); }
    int preferred_height() const override { return h(); }
    int baseline() const override { return 0; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    // The last release inside the button, "x y" relative to its corner; "" before one.
    std::string value() const override;
    // A button keeps no value.
    void set_value(const std::string&) override {}
    bool take_focus() override;
    void set_action2(const std::string& action) { action2 = action; }
    // action2 after a long press (when it is set), else the action.
    std::string action() const override;

    HtmlWidget* owner;
    // The element, from the engine's first drawing of it on (null before: nothing is drawn).
    Block* block = nullptr;
    std::string action2;
    std::string push_sound; // a file name; "" for none

protected:
    void draw_widget() override;
    void draw_element() override;

private:
    Block* element_;
};

// The largest box of a check box or radio the toolkit is given (its coordinates are 16-bit).
constexpr int kMaxLightBoxSize = 32767;

// A check box: on or off, value "1" or "0".
class HtmlWidget::HtmlCheckbox : public ToolkitDraw<Fl_Check_Button>, public EngineDraw {
public:
    HtmlCheckbox(HtmlWidget* owner, Block* block, int size);
    ~HtmlCheckbox() override;

    int handle(int event) override;

    // The widget is a square of the box size at the zoom; the engine's size is not used.
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override;
    int preferred_height() const override;
    int baseline() const override;
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    std::string value() const override;
    // On exactly for "1".
    void set_value(const std::string& value) override;
    bool take_focus() override;

    HtmlWidget* owner;
    Block* block;
    int box_size;

protected:
    void draw_widget() override;
    void draw_element() override;
};

// A radio button: its own value while checked, "" while not. Checking it unchecks the others of
// its group through the dialog's action processing.
class HtmlWidget::HtmlRadio : public ToolkitDraw<Fl_Round_Button>, public EngineDraw {
public:
    HtmlRadio(HtmlWidget* owner, Block* block, int size);
    ~HtmlRadio() override;

    int handle(int event) override;

    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override;
    int preferred_height() const override;
    int baseline() const override;
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    std::string value() const override;
    // Checked exactly when the text is the radio's own value.
    void set_value(const std::string& value) override;
    bool take_focus() override;

    HtmlWidget* owner;
    Block* block;
    int box_size;
    std::string radio_value;

protected:
    void draw_widget() override;
    void draw_element() override;
};

// An element that fires its action on one key: an invisible widget without a size that the
// dialog offers shortcut events to. Key 0 never fires.
class HtmlWidget::HtmlAccesskey : public ToolkitDraw<Fl_Widget>, public EngineDraw {
public:
    explicit HtmlAccesskey(HtmlWidget* owner);
    ~HtmlAccesskey() override;

    int handle(int event) override;

    void set_geometry(int, int, int, int, float) override {}
    int preferred_width() const override { return 0; }
    int preferred_height() const override { return 0; }
    int baseline() const override { return 0; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    bool take_focus() override { return false; }

    HtmlWidget* owner;
    int key = 0; // toolkit key code
    std::string push_sound;

protected:
    void draw_widget() override {}
    void draw_element() override {}
};

// A key combination bound to an action, without a widget. Every live one is in the registry, for
// a key-combination dispatcher (none reads it yet).
class HtmlWidget::HtmlHotkey : public EngineDraw {
public:
    explicit HtmlHotkey(HtmlWidget* owner);
    ~HtmlHotkey() override;

    void set_geometry(int, int, int, int, float) override {}
    int preferred_width() const override { return 0; }
    int preferred_height() const override { return 0; }
    int baseline() const override { return 0; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}

    // The live hot keys of the process (toolkit thread only).
    static std::set<HtmlHotkey*>& registry();

    HtmlWidget* owner;
    std::set<int> keys; // toolkit key codes
    std::string push_sound;

protected:
    void draw_element() override {}
};

} // namespace qorgui
