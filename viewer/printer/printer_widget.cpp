/*
 * Turns receipt HTML into a grey picture and shows it as an FLTK widget. print runs the text
 * through expand, whose template pass gets the static hooks with the widget as user pointer, then
 * has the renderer print on a BitmapPrinter that appends rows to paper_; draw later puts the
 * visible rows on the screen. html_page shares expand but builds a page string and leaves paper_
 * alone. A language set through the hooks stays in the widget, so it carries over to later
 * receipts.
 */
#include "printer_widget.h"

#include "barcode/expand_barcodes.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "common/html/resource_inline.h"
#include "paper_view.h"
#include "prt/htmlprint.h"
#include "template/html_substitute.h"
#include "viewer/files/ask.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <array>
#include <cstring>

namespace panelscope {

namespace {

constexpr unsigned char kBlack = 0x00;
constexpr unsigned char kWhite = 0xFF;

// The eight grey dots of every band byte: bit 7 is the leftmost dot, a set bit black.
constexpr std::array<std::array<unsigned char, 8>, 256> makeDotTable()
{
    std::array<std::array<unsigned char, 8>, 256> table{};
    // Byte 0xA0 (1010 0000), for example, gives black at dots 0 and 2 and white at the other six.
    for (int byte = 0; byte < 256; ++byte)
        for (int dot = 0; dot < 8; ++dot)
            table[byte][dot] = (byte >> (7 - dot)) & 1 ? kBlack : kWhite;
    return table;
}

constexpr std::array<std::array<unsigned char, 8>, 256> kDots = makeDotTable();
// Pins the bit order at compile time; a reversed table would mirror each group of eight dots.
static_assert(kDots[0x80][0] == kBlack && kDots[0x80][1] == kWhite && kDots[0x01][7] == kBlack);

PrinterWidget* widgetOf(void* user)
{
    return static_cast<PrinterWidget*>(user);
}

} // namespace

int PrinterWidget::BitmapPrinter::rows_that_fit(int n) const
{
    // At 384 dots the limit is 268435456 / 384 = 699050 whole rows. The division needs a positive
    // dots_per_row, and a negative n would turn into a huge size_t; both callers return before
    // that can happen.
    const std::size_t height = paper->height();
    const std::size_t most = kMaxPaperBytes / static_cast<std::size_t>(dots_per_row);
    const std::size_t room = most > height ? most - height : 0;
    return static_cast<int>(std::min<std::size_t>(room, static_cast<std::size_t>(n)));
}

int PrinterWidget::BitmapPrinter::print_rows(const unsigned char* rows, int n)
{
    if (n <= 0 || dots_per_row <= 0)
        return 0;
    const int fit = rows_that_fit(n);
    // Read before the resize, because this old height is where the new rows begin.
    const unsigned top = paper->height();
    const std::size_t width = static_cast<std::size_t>(dots_per_row);
    paper->resize(dots_per_row, top + fit, kWhite);
    // Input rows are padded to whole bytes. 384 dots take 48 bytes with no rest; 380 dots also
    // take 48, as 47 whole bytes and a rest of 4, and the low four bits of the last byte are
    // ignored.
    const std::size_t bytes_per_row = (width + 7) / 8;
    const std::size_t whole = width / 8;
    const std::size_t rest = width % 8;
    // The pointer is taken after the resize, which may move the storage.
    unsigned char* out = paper->data() + top * width;
    for (int r = 0; r < fit; ++r) {
        const unsigned char* in = rows + static_cast<std::size_t>(r) * bytes_per_row;
        for (std::size_t b = 0; b < whole; ++b, out += 8)
            std::memcpy(out, kDots[in[b]].data(), 8);
        if (rest) {
            std::memcpy(out, kDots[in[whole]].data(), rest);
            out += rest;
        }
    }
    return fit == n ? 0 : -1;
}

int PrinterWidget::BitmapPrinter::feed(int n)
{
    if (n <= 0 || dots_per_row <= 0)
        return 0;
    const int fit = rows_that_fit(n);
    paper->resize(dots_per_row, paper->height() + fit, kWhite);
    return fit == n ? 0 : -1;
}

// The entries are positional and must keep the order of ExtContext's fields. The user pointer
// stays null in this shared table; expand sets it on its own copy.
const qorhtml::ExtContext PrinterWidget::printer_hooks = {
    qorhtml::kExtContextVersion,
    nullptr,
    PrinterWidget::set_language,
    PrinterWidget::get_language,
    PrinterWidget::get_text,
    PrinterWidget::resource_dir,
    nullptr, // printHTML
    nullptr, // printURL
    nullptr, // getPrinterProperty
    nullptr, // isAppMode
    nullptr, // getHTML
    nullptr, // getHTMLURL
    PrinterWidget::module_dir,
    nullptr, // getConfigDir
};

PrinterWidget::PrinterWidget(int x, int y, int, int, const char*) : Fl_Widget(x, y, kDotsPerRow, 0) {}

PrinterWidget::~PrinterWidget() = default;

void PrinterWidget::draw()
{
    const int width = static_cast<int>(paper_.width());
    const int rows = static_cast<int>(paper_.height());
    if (width == 0 || rows == 0)
        return;
    // The view: what every enclosing group shows of the widget, down to the window. Worked out
    // here, in full ints, because the widget's own rectangle may pass X11's 16-bit coordinates.
    int view_top = y();
    int view_bottom = y() + h();
    for (Fl_Group* group = parent(); group; group = group->parent()) {
        // Children of a window are placed relative to it, so the window counts as 0 to h(), not
        // from its own y(), and the walk ends there. Plain groups share the window's coordinates
        // and can be intersected directly.
        if (group->as_window()) {
            view_top = std::max(view_top, 0);
            view_bottom = std::min(view_bottom, group->h());
            break;
        }
        view_top = std::max(view_top, group->y());
        view_bottom = std::min(view_bottom, group->y() + group->h());
    }
    RowSpan span = visible_rows(y(), rows, view_top, view_bottom);
    if (span.count == 0)
        return;
    // only the part the toolkit's clip (the damaged area) lets through
    int cx, cy, cw, ch;
    // The span counts picture rows, so y() is added to get back to window coordinates. With y() at
    // -1000 and the view starting at 0, first is 1000 and the box starts at 0, which keeps the
    // numbers given to the toolkit small.
    fl_clip_box(x(), y() + span.first, width, span.count, cx, cy, cw, ch);
    // Only rows are narrowed; columns are left to the toolkit's clip, and cw just tells whether
    // any are left.
    span = visible_rows(y(), rows, std::max(view_top, cy), std::min(view_bottom, cy + ch));
    if (span.count == 0 || cw <= 0)
        return;
    // Depth 1 means one grey byte a dot, and a line step of 0 means rows lie width bytes apart, as
    // print_rows stores them.
    fl_draw_image(paper_.data() + static_cast<std::size_t>(span.first) * width, x(), y() + span.first, width,
                  span.count, 1, 0);
}

std::string PrinterWidget::expand(const std::string& html, const std::map<std::string, std::string>& values)
{
    // The pass works on the text in place; the copies leave the caller's html and values as they
    // were.
    std::string text = html;
    std::map<std::string, std::string> variables = values;
    qorhtml::ExtContext hooks = printer_hooks;
    hooks.user = this;
    std::string errors;
    std::string exit_text;
    if (!qorhtml::htmlSubstitute(text, variables, &catalog_, errors, exit_text, &hooks)) {
        // An exit text takes precedence: it is shown to the user and the errors are then not
        // passed on. Without one they go to error_cb_, if set.
        if (!exit_text.empty())
            alert_format(viewer_ask(), "Script exit code:\n%s", exit_text.c_str());
        else if (error_cb_)
            error_cb_(error_data_, errors.c_str());
    }
    // a failed pass prints what it left
    return text;
}

void PrinterWidget::print(const std::string& doc_dir, const std::string& html, const std::string& css_path,
                          const std::map<std::string, std::string>& values, bool landscape)
{
    const std::string text = expand(html, values);
    qorprt::HtmlPrint renderer;
    renderer.default_font = qorhtml::toLower(font_family_);
    renderer.default_font_size = font_size_;
    renderer.load_css_file(css_path);
    // BitmapPrinter only appends, so without this the new receipt would follow the old one.
    paper_.resize(0, 0, kWhite);
    BitmapPrinter printer(&paper_, kDotsPerRow);
    renderer.print(&printer, text, doc_dir, true, landscape);
    resize(x(), y(), static_cast<int>(paper_.width()), static_cast<int>(paper_.height()));
    // The parent is redrawn, not just the widget, because a shorter receipt uncovers an area that
    // the widget no longer reaches.
    if (parent())
        parent()->redraw();
}

void PrinterWidget::html_page(const std::string& doc_dir, const std::string& html,
                              const std::string& css_path, const std::map<std::string, std::string>& values,
                              std::string& out)
{
    std::string text = expand(html, values);
    qorhtml::expand_barcodes(text, true);
    out = qorhtml::inlinedHtmlPage(std::move(text), doc_dir, std::string(), css_path);
}

int PrinterWidget::set_language(void* user, const std::string& code)
{
    PrinterWidget* widget = widgetOf(user);
    if (!widget)
        return -1;
    widget->language_ = code;
    // A code becomes part of a file name only after this test. Text such as "../x" is stored as
    // the language but loads nothing and releases the catalog.
    if (qorhtml::isLanguageCode(code))
        return widget->catalog_.load(qorhtml::joinPath(widget->basedir_, code + ".ctlg")) ? 0 : -1;
    widget->catalog_.release();
    return 0;
}

std::string PrinterWidget::get_language(void* user)
{
    const PrinterWidget* widget = widgetOf(user);
    return widget ? widget->language_ : std::string();
}

std::string PrinterWidget::get_text(void* user, const std::string& key, const std::string& default_text)
{
    const PrinterWidget* widget = widgetOf(user);
    return widget ? widget->catalog_.get2(key, default_text) : std::string();
}

std::string PrinterWidget::resource_dir(void*)
{
    return std::string();
}

std::string PrinterWidget::module_dir(void* user)
{
    const PrinterWidget* widget = widgetOf(user);
    return widget ? qorhtml::joinPath(widget->basedir_, "../modules") : std::string();
}

} // namespace panelscope
