#pragma once

#include "common/base/matrix_def.h"
#include "common/catalog.h"
#include "prt/raw_printer.h"
#include "template/ext_context.h"

#include <FL/Fl_Widget.H>

#include <cstddef>
#include <map>
#include <string>

namespace panelscope {

// The simulated receipt printer's paper: every print runs the receipt's template instructions with
// the widget's own hooks, lays it out with the print renderer at 384 dots and keeps the bands as one
// grey picture (0x00 black, 0xFF white, one byte a dot) that the widget shows. The widget is as
// large as the paper; inside a scroll group it draws only the rows the group shows, so receipts
// taller than the window system's 16-bit coordinates still scroll and show.
class PrinterWidget : public Fl_Widget {
public:
    // The printer the renderer prints on: each band becomes rows of the paper.
    class BitmapPrinter : public qorprt::RawPrinter {
    public:
        BitmapPrinter(qorhtml::matrix<unsigned char>* paper, int dots_per_row)
            : paper(paper), dots_per_row(dots_per_row)
        {
        }

        int type() const override { return 2; }
        qorprt::PrinterStatus status() override { return {}; }
        int width() const override { return dots_per_row; }
        // Appends n band rows to the paper, a set bit black; 0, or -1 (the rows that fit appended)
        // once the paper would grow past kMaxPaperBytes.
        int print_rows(const unsigned char* rows, int n) override;
        // Appends n white rows; 0, or -1 past kMaxPaperBytes.
        int feed(int n) override;
        int finish() override { return 0; }
        void flush() override {}
        int command(int) override { return 0; }
        int contrast() const override { return 128; }

        qorhtml::matrix<unsigned char>* paper;
        int dots_per_row;

    private:
        // How many of n more rows the paper has room for.
        int rows_that_fit(int n) const;
    };

    // The printer's width in dots.
    static constexpr int kDotsPerRow = 384;
    // The longest paper kept (one byte a dot): a receipt beyond it stops printing there, since a
    // page can ask for any height.
    static constexpr std::size_t kMaxPaperBytes = std::size_t(256) << 20;

    // The size and label are ignored: the widget starts 384 x 0 at (x, y) without a label.
    PrinterWidget(int x, int y, int w, int h, const char* label = nullptr);
    ~PrinterWidget() override;

    // The visible rows of the paper at the widget's position; no box, frame or label.
    void draw() override;

    // Prints one receipt onto the paper, replacing the one before: template pass (an exit text is
    // alerted as "Script exit code:\n%s"; printing goes on either way), layout with the style sheet
    // at css_path, bands onto the paper; the widget then takes the paper's size. doc_dir resolves
    // the receipt's relative references.
    virtual void print(const std::string& doc_dir, const std::string& html, const std::string& css_path,
                       const std::map<std::string, std::string>& values, bool landscape);
    // The complete page of the receipt in out: the template pass as for print, barcodes as PNG
    // pictures, pictures and style url()s inlined, under the style sheet. The paper stays as it is.
    virtual void html_page(const std::string& doc_dir, const std::string& html, const std::string& css_path,
                           const std::map<std::string, std::string>& values, std::string& out);

    // The hooks of the receipt's template pass; `user` is the widget (null gives -1 or "").
    // A two-letter code a-z loads <basedir>/<code>.ctlg (0, or -1 when it cannot); any other code
    // drops the catalog (0). The code is stored either way.
    static int set_language(void* user, const std::string& code);
    static std::string get_language(void* user);
    // The catalog's text of key, else the default.
    static std::string get_text(void* user, const std::string& key, const std::string& default_text);
    // Always "": a printed page gets no file-system root.
    static std::string resource_dir(void* user);
    // basedir joined with "../modules".
    static std::string module_dir(void* user);

    // The table every template pass copies with the widget as user pointer: languages, texts, the
    // module directory; no printing, no application directory, no configuration directory.
    static const qorhtml::ExtContext printer_hooks;

    // The directory of the language catalogs (its "../modules" holds the script modules).
    void set_basedir(const std::string& dir) { basedir_ = dir; }
    const std::string& basedir() const { return basedir_; }
    const std::string& language() const { return language_; }
    const qorhtml::Catalog& catalog() const { return catalog_; }
    // The last receipt: width() dots by height() rows.
    const qorhtml::matrix<unsigned char>& paper() const { return paper_; }
    // The renderer's default font; nothing in the viewer changes them.
    const std::string& font_family() const { return font_family_; }
    int font_size() const { return font_size_; }

private:
    // Steps shared by print and html_page: the receipt's text after the template pass.
    std::string expand(const std::string& html, const std::map<std::string, std::string>& values);

    void (*error_cb_)(void* data, const char* text) = nullptr; // sink of a failed pass's errors
    void* error_data_ = nullptr;
    std::string font_family_;
    int font_size_ = 24;
    std::string basedir_;
    std::string language_;
    qorhtml::Catalog catalog_;
    qorhtml::matrix<unsigned char> paper_;
};

} // namespace panelscope
