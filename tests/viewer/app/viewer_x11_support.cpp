#include "viewer_x11_support.h"

#include "common/image/png_io.h"
#include "service/transport.h"
#include "service/ui_adapt.h"
#include "support/fresh_process.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/main_window.h"
#include "viewer/app/viewer.h"
#include "viewer/files/region_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

using namespace panelscope;

namespace qortest {

namespace {

// The settings of this process live in a folder of their own, removed at the end.
class AppdataEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<TempDir>();
        ::setenv("APPDATA", dir_->path().c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }
    const std::string& path() const { return dir_->path(); }

private:
    std::unique_ptr<TempDir> dir_;
};

AppdataEnvironment* const appdata =
    static_cast<AppdataEnvironment*>(::testing::AddGlobalTestEnvironment(new AppdataEnvironment));

struct Pending {
    std::function<Fl_Window*()> find;
    std::function<void(Fl_Window*)> act;
};

void checkPending(void* data)
{
    auto* pending = static_cast<Pending*>(data);
    Fl_Window* window = pending->find();
    if (!window || !window->shown())
        return;
    Fl::remove_check(checkPending, data);
    std::unique_ptr<Pending> owned(pending);
    owned->act(window);
}

} // namespace

const std::string& appdata_dir()
{
    return appdata->path();
}

void ViewerWindowTest::SetUp()
{
    // The main window, the settings, the regions and the tool windows are the process's, and a
    // case expects them as a process starts: one that is not the first case of its process runs
    // again in a process of its own, whose result is its own.
    if (!freshProcess()) {
        // a failed run there fails here: neither the fixture nor the case goes on without a window
        if (HasFailure())
            GTEST_FAIL() << "failed in a process of its own";
        GTEST_SKIP() << "ran in a process of its own";
    }
    built_ = true;
    // The settings of the test process live in a folder of its own, never in the user's file nor
    // in one that another test process saves at the same time.
    static TempDir settings_dir;
    ::setenv("APPDATA", settings_dir.path().c_str(), 1);
    set_viewer_ask(&ask);
    qorgui::setTransport(qorgui::viewerTransport());
    Fl::lock();
    fl_register_images();
    build_main_window(viewer);
    ASSERT_TRUE(show_and_wait(*viewer.main_window));
}

bool ViewerWindowTest::setUpOnTheSampleTerminal()
{
    ViewerWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return false;
    read_device_file(viewer, qortest::sourcePath("viewer/data/k480_shape.def"));
    install_default_region(viewer);
    return true;
}

void ViewerWindowTest::TearDown()
{
    if (!built_)
        return;
    // the transport outlives the test's viewer: its replies find no viewer afterwards
    qorgui::viewerTransport()->setRegions({});
    viewer.regions.clear();
    viewer.current_region = 0;
    destroy_main_window(viewer);
    Fl::flush();
    set_viewer_ask(nullptr);
}

std::string write_picture(const TempDir& dir, const std::string& name, int w, int h, unsigned rgb)
{
    qorhtml::RGBA colour;
    colour.r = static_cast<unsigned char>(rgb >> 16);
    colour.g = static_cast<unsigned char>(rgb >> 8);
    colour.b = static_cast<unsigned char>(rgb);
    colour.a = 255;
    qorhtml::matrix<qorhtml::RGBA> pixels(static_cast<unsigned>(w), static_cast<unsigned>(h), colour);
    std::string png;
    EXPECT_TRUE(qorhtml::writePNG(png, pixels));
    return dir.write(name, png);
}

void when_shown(std::function<Fl_Window*()> find, std::function<void(Fl_Window*)> act)
{
    Fl::add_check(checkPending, new Pending{std::move(find), std::move(act)});
}

std::string xwininfo_size(unsigned long xid)
{
    Fl::flush();
    if (fl_display)
        XSync(fl_display, False);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    const ProcessResult info = runCommand(std::string("xwininfo -id ") + id);
    std::istringstream lines(info.out);
    std::string line, width, height;
    while (std::getline(lines, line)) {
        if (line.find("  Width: ") == 0)
            width = line.substr(9);
        if (line.find("  Height: ") == 0)
            height = line.substr(10);
    }
    return width + "x" + height;
}

std::string identify(const std::string& path)
{
    return runCommand("identify -format '%w %h %z %[colorspace]' " + shellQuote(path)).out;
}

} // namespace qortest
