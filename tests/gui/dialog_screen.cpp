/*
 * Puts one dialog into a window for tests and reads back the pixels after a full redraw or one
 * limited to given damage bits.
 */
#include "dialog_screen.h"

#include <FL/Fl.H>

namespace qortest {

Screen::Screen(int w, int h) : window(w, h), region(0, 0, w, h)
{
    // The region deletes the dialog as its child; declared after the window, it is destroyed first
    // and leaves the window by itself.
    dialog = new TestDialog(0, 0, w, h, false);
    region.add(dialog);
    region.end();
    window.add(region);
    window.end();
}

void Screen::show(const std::string& html)
{
    dialog->load_html(html, ".", false);
    ASSERT_TRUE(show_and_wait(window));
}

Picture Screen::redraw()
{
    EXPECT_TRUE(redraw_and_wait(window));
    return read_window(window);
}

Picture Screen::update(unsigned char bits)
{
    dialog->damage(bits);
    EXPECT_TRUE(wait_until([&] { return !window.damage(); }));
    Fl::flush();
    return read_window(window);
}

std::string page(const std::string& style, const std::string& body)
{
    return "<html><head><style>" + style + "</style></head><body>" + body + "</body></html>";
}

} // namespace qortest
