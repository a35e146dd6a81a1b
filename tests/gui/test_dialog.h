#pragma once

#include "gui/htmlwidget.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <memory>
#include <string>
#include <vector>

// The dialog widget for tests, with stand-in form elements and text metrics, so that documents
// load without a display.
namespace qortest {

// What happened, in order, across the inputs and call-backs of one test.
typedef std::vector<std::string> EventLog;

// A form element: a plain toolkit widget with the engine's input texts. It logs "focus NAME" when
// it is asked to take the focus, and leaves its dialog's input list when destroyed.
class TestInput : public Fl_Widget, public qorhtml::HtmlCore::Input {
public:
    TestInput(qorgui::HtmlWidget* owner, int kind, std::shared_ptr<EventLog> log);
    ~TestInput() override;

    void draw() override {}
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    int preferred_width() const override { return 60; }
    int preferred_height() const override { return 20; }
    int baseline() const override { return 15; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    bool take_focus() override;

    qorgui::HtmlWidget* owner;
    int kind;
    std::shared_ptr<EventLog> log;
};

// A dialog for tests: with stub metrics it measures text without the toolkit (a code point
// advances size / 2, ascent 4/5 of the size); form elements become TestInputs unless
// `real_inputs` asks for the dialog's own input factory.
class TestDialog : public qorgui::HtmlWidget {
public:
    TestDialog(int x, int y, int w, int h, bool stub_metrics = true);

    Input* create_input(Block* block, int kind, const InheritedStyle& style, const Attributes& attributes,
                        DeclarationTable table) override;

    void set_font(const FontStyle& font) override;
    int text_width(const char* text) override;
    int text_width(const char* text, int length) override;
    int font_height() override;
    int font_descent() override;
    void text_extents(const char* text, int& dx, int& dy, int& w, int& h) override;
    void text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h) override;

    // The names of the toolkit children in child order ("?" for a child that is no TestInput).
    std::string child_names() const;

    bool stub_metrics;
    bool real_inputs = false;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();

private:
    int font_size_ = 12;
};

// Records the actions a dialog hands to its toolkit callback ("action TEXT"); the viewer's way of
// replacing the dialog (clearing the region group that holds it) when asked to.
struct ActionRecorder {
    std::shared_ptr<EventLog> log;
    bool delete_dialog = false;
    Fl_Group* region = nullptr;
};

// The toolkit callback of a dialog with an ActionRecorder as its datum.
void on_action(Fl_Widget* widget, void* recorder);

} // namespace qortest
