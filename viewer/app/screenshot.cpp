/*
 * Turns the display group into a PNG in two stages. The button path settles the file name and
 * posts a heap request; the write runs later from the event loop, as does the timed path, which
 * skips the chooser. Both end in the same writer, which captures the pixels and hands them to the
 * PNG encoder. The request holds a plain pointer, so the viewer must outlive it.
 */
#include "screenshot.h"

#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "file_chooser.h"
#include "gui/widgets/timer.h"
#include "viewer.h"
#include "viewer/files/png_file.h"
#include "viewer/files/screenshot_name.h"
#include "viewer/files/viewer_settings.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <memory>

namespace panelscope {

void screenshot_button_cb(Fl_Widget* button, void*)
{
    Viewer& viewer = viewer_of(button);
    button->deactivate();
    // Lets the toolkit draw the greyed button before the chooser takes over; until it returns, a
    // second click cannot start another request.
    Fl::check();
    choose_screenshot_file(viewer);
    button->activate();
    if (viewer.main_window)
        viewer.main_window->redraw();
}

void choose_screenshot_file(Viewer& viewer)
{
    IniFile& settings = viewer_settings();
    const std::string start = settings.get("Config", "default_png_dir", ".");
    std::string name =
        proposed_screenshot_name(viewer.dialog_path_input ? viewer.dialog_path_input->value() : "");
    if (!choose_file(name, start, "PNG Image\t*.png\n", "Filename", true))
        return;
    // The directory is remembered once a name is chosen, even if the picture later fails; a
    // cancelled chooser leaves the settings untouched.
    settings.set("Config", "default_png_dir", qorhtml::dirName(name));
    save_viewer_settings();
    Fl::awake(write_screenshot, new ScreenshotRequest{&viewer, name});
}

bool capture_display_group(const Viewer& viewer, std::vector<unsigned char>& rgb, int& width, int& height)
{
    Fl_Double_Window* main_window = viewer.main_window;
    Fl_Group* display_group = viewer.display_group;
    // Leaves width, height and rgb as the caller set them.
    if (!main_window || !display_group || display_group->w() <= 0 || display_group->h() <= 0)
        return false;
    fl_open_display();
    width = display_group->w();
    height = display_group->h();
    // the window's size, or more where a corrected display rectangle reaches beyond the window
    const int bitmapW = std::max(main_window->w(), display_group->x() + width);
    // For example, a group at y 100 with height 700 in a 768 high window needs 800 rows.
    const int bitmapH = std::max(main_window->h(), display_group->y() + height);
    Fl_Offscreen bitmap = fl_create_offscreen(bitmapW, bitmapH);
    {
        fl_begin_offscreen(bitmap);
        // what shows where the display group draws nothing: the window's own background
        fl_rectf(0, 0, bitmapW, bitmapH, main_window->color());
        // With full damage the group draws all its children, not just those marked as changed.
        display_group->damage(FL_DAMAGE_ALL);
        // the group and its children draw at their window coordinates
        static_cast<Fl_Widget*>(display_group)->draw();
        rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        // Must come before the off-screen drawing ends, since it reads from the current drawing
        // target.
        fl_read_image(rgb.data(), display_group->x(), display_group->y(), width, height);
        fl_end_offscreen();
    }
    fl_delete_offscreen(bitmap);
    // the group drew for the picture only: the screen is drawn again as usual
    display_group->redraw();
    return true;
}

void write_screenshot(void* request)
{
    // Takes ownership first, so the early return below frees the request too.
    std::unique_ptr<ScreenshotRequest> shot(static_cast<ScreenshotRequest*>(request));
    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;
    if (!capture_display_group(*shot->viewer, rgb, width, height)) {
        qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogError,
                        "screenshot %s not written: no display group\n", shot->file.c_str());
        return;
    }
    write_png_file(shot->file, rgb.data(), width, height);
}

void write_screenshot_later(Viewer& viewer, double seconds, const std::string& file)
{
    qorgui::add_timeout(seconds, write_screenshot, new ScreenshotRequest{&viewer, file});
}

} // namespace panelscope
