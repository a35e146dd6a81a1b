#pragma once

#include <map>
#include <string>

class Fl_Double_Window;

namespace panelscope {

class PrinterWidget;

// The simulated printer's window, "Printer Output": the paper of the last receipt in a scroll area
// 16 dots wider than the paper, room for the scroll bar. One per process, made on the first print
// or page request and kept until the process ends; closing it only hides it.
class PrinterWindow {
public:
    // Builds the window and its paper without showing them.
    PrinterWindow();
    ~PrinterWindow();
    PrinterWindow(const PrinterWindow&) = delete;
    PrinterWindow& operator=(const PrinterWindow&) = delete;

    // The directory of the language catalogs the receipts' scripts use.
    void set_basedir(const std::string& dir);
    void show();
    // Prints a receipt onto the paper, replacing the last one (PrinterWidget::print).
    void print(const std::string& doc_dir, const std::string& html, const std::string& css_path,
               const std::map<std::string, std::string>& values, bool landscape);
    // The complete page of a receipt in out (PrinterWidget::html_page).
    void print_page(const std::string& doc_dir, const std::string& html, const std::string& css_path,
                    const std::map<std::string, std::string>& values, std::string& out);

    Fl_Double_Window* window = nullptr;
    PrinterWidget* widget = nullptr;
};

} // namespace panelscope
