#pragma once

#include "gui/htmlwidget.h"
#include "gui/widgets/rounded_button.h"
#include "gui/widgets/rounded_input.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The dialog widget for tests, with stand-in form elements and text metrics, so that documents
// load without a display.
namespace qortest {

// What happened, in order, across the inputs and call-backs of one test.
typedef std::vector<std::string> EventLog;

// A key event as a widget saw it.
struct KeySeen {
    int event, key;
    std::string text;
    int state;
    bool injected;
};

// A form element: a plain toolkit widget with the engine's input texts. It logs "focus NAME" when
// it is asked to take the focus, takes the focus events, records the key events it sees (and takes
// them when `takes_keys`; first it calls `on_key`), runs its callback on a key-down of `fire_key`,
// and leaves its dialog's input list when destroyed. Its kind (the factory's codes) is the element
// class the dialog sees.
class TestInput : public Fl_Widget, public qorhtml::HtmlCore::Input {
public:
    TestInput(qorgui::HtmlWidget* owner, int kind, std::shared_ptr<EventLog> log);
    ~TestInput() override;

    void draw() override {}
    int handle(int event) override;
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override { return 60; }
    int preferred_height() const override { return 20; }
    int baseline() const override { return 15; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    bool take_focus() override;

    qorgui::HtmlWidget* owner;
    int kind;
    std::shared_ptr<EventLog> log;
    bool takes_keys = false;
    int fire_key = 0;
    std::function<void()> on_key;
    std::vector<KeySeen> keys;
};

// Removes an element from its dialog's input list (nothing without a dialog).
void leave_inputs(qorgui::HtmlWidget* owner, qorhtml::HtmlCore::Input* input);

// An element on a toolkit widget class: the widget at (0, 0, 60, 20) with the dialog's input callback,
// the engine's input texts, taking the geometry it is given and the toolkit's focus; it leaves its
// dialog's input list when destroyed.
template <typename Widget> class TestElement : public Widget, public qorhtml::HtmlCore::Input {
public:
    explicit TestElement(qorgui::HtmlWidget* owner) : Widget(0, 0, 60, 20), owner(owner)
    {
        this->callback(qorgui::HtmlWidget::input_callback, owner);
    }
    ~TestElement() override { leave_inputs(owner, this); }

    void draw() override {}
    void set_geometry(int x, int y, int w, int h, float) override { this->resize(x, y, w, h); }
    int preferred_width() const override { return 60; }
    int preferred_height() const override { return 20; }
    int baseline() const override { return 15; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    bool take_focus() override { return Fl_Widget::take_focus() != 0; }

    qorgui::HtmlWidget* owner;
};

// A check box (or, with `radio`, a radio button) on the toolkit's button: "1"/"0", or the radio's
// own value while checked and "" while not.
class TestToggle : public TestElement<Fl_Button> {
public:
    TestToggle(qorgui::HtmlWidget* owner, bool radio, const std::string& name, const std::string& own_value);
    std::string value() const override;

    bool radio;
    std::string own_value;
};

// A button element on the rounded button.
using TestButton = TestElement<qorgui::RoundedButton>;

// A text field element on the rounded text input (its text is the Input's value).
class TestField : public TestElement<qorgui::RoundedInput> {
public:
    using TestElement::TestElement;
    std::string value() const override { return TextInputState::value(); }
    void set_value(const std::string& text) override { RoundedInput::set_value(text); }
};

// A dialog for tests: with stub metrics it measures text without the toolkit (a code point
// advances size / 2, ascent 4/5 of the size); form elements become TestInputs unless
// `real_inputs` asks for the dialog's own input factory.
class TestDialog : public qorgui::HtmlWidget {
public:
    TestDialog(int x, int y, int w, int h, bool stub_metrics = true);
    // Widgets a test added leave the input list while it exists.
    ~TestDialog() override;

    Input* create_input(Block* block, int kind, const InheritedStyle& style, const Attributes& attributes,
                        DeclarationTable table) override;
    // TestInputs by their kind code, TestButtons as buttons, TestFields as text inputs, TestToggles
    // as check boxes or radios; anything else (the real adapters) as the dialog says.
    ElementKind element_kind(const Input* input) const override;
    // Records the key events the dialog itself sees, then handles them.
    int handle(int event) override;

    void set_font(const FontStyle& font) override;
    int text_width(const char* text) override;
    int text_width(const char* text, int length) override;
    int font_height() override;
    int font_descent() override;
    void text_extents(const char* text, int& dx, int& dy, int& w, int& h) override;
    void text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h) override;

    // The names of the toolkit children in child order ("?" for a child that is no TestInput).
    std::string child_names() const;
    // Adds an element made by a test to the children and the inputs, at a place.
    template <typename Element> Element* adopt(Element* element, int x = 0, int y = 0, int w = 60, int h = 20)
    {
        element->set_geometry(x, y, w, h, 1.0f);
        add(element);
        inputs.push_back(element);
        return element;
    }

    bool stub_metrics;
    bool real_inputs = false;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::vector<KeySeen> keys;

private:
    int font_size_ = 12;
};

// A dialog inside a region group, as the viewer holds it; the group deletes the dialog.
struct Region {
    Region();
    Fl_Group group;
    TestDialog* dialog;
};

// A pointer event delivered to a widget's handle at (x, y), as the toolkit does to the pushed widget.
int pointer(Fl_Widget& target, int event, int x, int y);

// A page with that body.
std::string page(const std::string& body);

// The application's side of an action: it logs the firing element's action ("action TEXT") and,
// when told to, deletes the dialog as the viewer does when it shows the next one (it clears the
// region group that holds it).
struct ActionRecorder {
    std::shared_ptr<EventLog> log;
    bool delete_dialog = false;
    Fl_Group* region = nullptr;
};
// The toolkit callback of a dialog, with an ActionRecorder as its datum.
void record_action(Fl_Widget* dialog, void* recorder);

} // namespace qortest
