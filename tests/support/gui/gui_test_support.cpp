/*
 * Puts windows on an X display, runs the toolkit's loop until they are drawn, and reads their
 * pixels back for checks against a colour or a golden picture. The waits share one polling loop
 * with a deadline. Showing and redrawing take cleared damage as the sign that drawing is done,
 * then sync with the X server so that a pixel read afterwards finds the finished picture. A global
 * test environment, registered during static initialisation, checks for the display before the
 * first test.
 */
#include "support/gui/gui_test_support.h"

#include "common/image/png_io.h"
#include "gui/widgets/window_pixels.h"
#include "support/golden_png.h"
#include "support/test_support.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qortest {

namespace {

// Every test of a program that links these helpers needs a display: without one, the program
// fails at once with the way to get one (the toolkit would otherwise end the process at its first
// font call). It exits rather than failing the set-up, which would only skip the tests.
class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        Display* display = name && *name ? XOpenDisplay(name) : nullptr;
        if (!display) {
            std::fprintf(stderr, "these tests need an X display: run them through scripts/with-xvfb.sh\n");
            std::exit(1);
        }
        // This connection was only a probe; the toolkit opens its own when it needs one.
        XCloseDisplay(display);
    }
};

// The variable exists so that its initialiser registers the environment before main; GoogleTest
// owns the object and deletes it.
const ::testing::Environment* const display_environment =
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

void sync_display()
{
    // The order matters: flushing draws the damaged windows and issues their requests, and XSync
    // then blocks until the server has processed them. fl_display is null until the toolkit has
    // connected.
    Fl::flush();
    if (fl_display)
        XSync(fl_display, False);
}

} // namespace

DrawWindow::DrawWindow(int w, int h, std::function<void(DrawWindow&)> p)
    : Fl_Double_Window(w, h), paint(std::move(p))
{
    // The base constructor makes this window the current group. Without end(), widgets created
    // later would become its children.
    end();
}

void DrawWindow::draw()
{
    if (paint)
        paint(*this);
    else
        Fl_Double_Window::draw();
    // Counted after painting, so the paint function sees 0 during the first draw.
    ++draws;
}

bool wait_until(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds succeeds even with zero
    // seconds, and it gets a last test after the final wait.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Handles events and pending redraws, which is what lets the condition change; the short
        // timeout keeps the deadline checked when no event arrives.
        Fl::wait(0.01);
    }
    return true;
}

bool show_and_wait(Fl_Window& window, double seconds)
{
    window.show();
    // drawn: the toolkit flushes a window only after its first expose, and clears its damage then
    const bool drawn =
        wait_until([&] { return window.shown() && window.visible() && !window.damage(); }, seconds);
    sync_display();
    return drawn;
}

bool redraw_and_wait(Fl_Window& window, double seconds)
{
    // Sets the damage at once, so the wait below cannot succeed on the earlier drawing.
    window.redraw();
    const bool drawn = wait_until([&] { return !window.damage(); }, seconds);
    sync_display();
    return drawn;
}

Picture read_window(Fl_Window& window)
{
    return qorgui::read_window_pixels(window);
}

uint32_t rgb_at(const Picture& picture, int x, int y)
{
    // The casts turn a negative coordinate into a huge one, so callers must pass a position inside
    // the picture; expect_pixel checks this first.
    const qorhtml::RGBA& p = picture.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
    return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

::testing::AssertionResult expect_pixel(const Picture& picture, int x, int y, uint32_t rgb, int tolerance)
{
    if (x < 0 || y < 0 || unsigned(x) >= picture.width() || unsigned(y) >= picture.height())
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside the "
                                             << picture.width() << "x" << picture.height() << " picture";
    const uint32_t got = rgb_at(picture, x, y);
    // Shifts 0, 8 and 16 select blue, green and red, each judged alone. With tolerance 2, #122030
    // matches #102030, but #132030 does not, since red is off by 3.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (got >> shift) & 255, b = (rgb >> shift) & 255;
        if (std::abs(a - b) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d) is #%06x, expected #%06x within %d", x, y,
                          static_cast<unsigned>(got), static_cast<unsigned>(rgb), tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matches_golden(const Picture& picture, const std::string& golden,
                                          double fuzz_percent, long max_pixels)
{
    std::string png;
    if (!qorhtml::writePNG(png, picture))
        return ::testing::AssertionFailure() << "cannot encode the picture for " << golden;
    return png_matches_golden(png, golden, fuzz_percent, max_pixels);
}

void send_close_request(unsigned long xid)
{
    // Borrows the toolkit's connection if there is one; otherwise opens a temporary one, which is
    // closed at the end.
    Display* display = fl_display ? fl_display : XOpenDisplay(nullptr);
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means that the data is read as an array of long, whatever the size of long.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is how it reaches another process.
    XSendEvent(display, xid, False, NoEventMask, &event);
    XFlush(display);
    if (display != fl_display)
        XCloseDisplay(display);
}

} // namespace qortest
