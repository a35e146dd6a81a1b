#pragma once

#include "gui/htmlwidget.h"

#include <FL/Fl_Widget.H>

#include <memory>
#include <string>
#include <vector>

// A dialog widget for tests: form elements become TestInput widgets (the input factory of the
// real widget comes later), and with stub metrics it measures text without the toolkit (a code
// point advances size / 2, ascent 4/5 of the size), so that documents load without a display.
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
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();

private:
    int font_size_ = 12;
};

} // namespace qortest
