/*
 * Puts the simulated printer's paper into a scrolling window and forwards calls to it. The
 * constructor builds the window, scroll area and paper once, and the other methods use the stored
 * pointers until the destructor deletes the window. print changes the paper without opening the
 * window; show does that separately.
 */
#include "printer_window.h"

#include "printer_widget.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scroll.H>

namespace panelscope {

namespace {

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 600;

} // namespace

PrinterWindow::PrinterWindow()
{
    // An FLTK group adopts the widgets created between its constructor and end(), which puts the
    // scroll area into the window and the paper into the scroll area. The inner end() must
    // therefore come first.
    window = new Fl_Double_Window(kWindowWidth, kWindowHeight, "Printer Output");
    window->user_data(this);
    Fl_Scroll* scroll = new Fl_Scroll(0, 0, kWindowWidth, kWindowHeight);
    scroll->box(FL_FLAT_BOX);
    widget = new PrinterWidget(0, 0, PrinterWidget::kDotsPerRow, 0);
    scroll->end();
    window->resizable(scroll);
    window->end();
}

PrinterWindow::~PrinterWindow()
{
    // the window owns the scroll area and the paper
    delete window;
}

void PrinterWindow::set_basedir(const std::string& dir)
{
    widget->set_basedir(dir);
}

void PrinterWindow::show()
{
    window->show();
}

void PrinterWindow::print(const std::string& doc_dir, const std::string& html, const std::string& css_path,
                          const std::map<std::string, std::string>& values, bool landscape)
{
    widget->print(doc_dir, html, css_path, values, landscape);
}

void PrinterWindow::print_page(const std::string& doc_dir, const std::string& html,
                               const std::string& css_path, const std::map<std::string, std::string>& values,
                               std::string& out)
{
    widget->html_page(doc_dir, html, css_path, values, out);
}

} // namespace panelscope
