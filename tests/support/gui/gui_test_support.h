#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"
#include "support/golden_png.h"

#include <FL/Fl_Double_Window.H>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

// Helpers of the suites that run on an X display (ctest label x11, started through
// scripts/with-xvfb.sh): windows shown and drawn with a deadline, pixels read back, probes and
// golden pictures. Linking them makes every test of the program fail at once when no display can
// be opened, before the toolkit would end the process by itself.
namespace qortest {

typedef qorhtml::matrix<qorhtml::RGBA> Picture;

// A double-buffered window whose drawing is a function of the test; it counts its draws.
class DrawWindow : public Fl_Double_Window {
public:
    DrawWindow(int w, int h, std::function<void(DrawWindow&)> paint = {});
    void draw() override;

    std::function<void(DrawWindow&)> paint;
    int draws = 0;
};

// Runs the toolkit's loop until the condition holds or `seconds` have passed; true when it held.
bool wait_until(const std::function<bool()>& condition, double seconds = 20.0);
// Shows the window and waits until it is mapped and drawn, with no damage left.
bool show_and_wait(Fl_Window& window, double seconds = 20.0);
// Damages the whole window and waits until it has been drawn again.
bool redraw_and_wait(Fl_Window& window, double seconds = 20.0);

// The window's pixels as they are on the screen (opaque RGBA).
Picture read_window(Fl_Window& window);
// Packs a pixel as 0xRRGGBB.
uint32_t rgb_at(const Picture& picture, int x, int y);
// Whether the pixel at (x, y) is within `tolerance` of 0xRRGGBB on every channel.
::testing::AssertionResult expect_pixel(const Picture& picture, int x, int y, uint32_t rgb,
                                        int tolerance = 0);

// Compares a picture with a golden PNG under the source tree by /usr/bin/compare -metric AE with
// the fuzz (percent of the channel range) and at most `max_pixels` differing pixels. On a failure
// the picture is written beside the golden as <name>.actual.png. With QOR_REGEN_GOLDENS set, the
// golden is rewritten instead (scripts/regen-goldens.sh).
::testing::AssertionResult matches_golden(const Picture& picture, const std::string& golden,
                                          double fuzz_percent = 2.0, long max_pixels = 0);

// Asks an X window to close as its window button does (the window manager's WM_DELETE_WINDOW
// message), also a window of another process: the toolkit calls the window's callback.
void send_close_request(unsigned long xid);

} // namespace qortest
