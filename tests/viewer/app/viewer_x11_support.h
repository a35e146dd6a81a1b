#pragma once

#include "../ask_recorder.h"
#include "support/test_support.h"
#include "viewer/app/viewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class Fl_Window;

// Helpers of the viewer's suites on an X display. Every test runs in a process of its own (as
// gtest_discover_tests runs them, or started by the fixture when the program runs whole), so the
// process-wide settings file, window and region table start fresh: the settings live in a
// temporary APPDATA made before the first test.
namespace qortest {

// The temporary APPDATA of this process.
const std::string& appdata_dir();

// A viewer whose main window is built and shown before each test and deleted after it; its alerts
// and questions go to `ask`. A case that is not the first of its process is run again in a process
// of its own and skipped here (its result is that run's).
class ViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // SetUp, then the sample terminal (viewer/data/k480_shape.def) with its default region in the
    // window; false when the case was skipped here (it ran in a process of its own).
    bool setUpOnTheSampleTerminal();

    AskRecorder ask;
    TempDir dir;
    panelscope::Viewer viewer;

private:
    bool built_ = false;
};

// Writes a w x h RGB picture (a plain colour) as a PNG; returns its path.
std::string write_picture(const TempDir& dir, const std::string& name, int w, int h, unsigned rgb = 0x808080);

// Runs `act` once, from inside the toolkit's loop, as soon as `find` gives a window that is shown:
// for boxes that run a loop of their own.
void when_shown(std::function<Fl_Window*()> find, std::function<void(Fl_Window*)> act);
// The width and height xwininfo reports for an X window, "WxH".
std::string xwininfo_size(unsigned long xid);
// identify's "width height depth colourspace" of a picture file.
std::string identify(const std::string& path);

} // namespace qortest
