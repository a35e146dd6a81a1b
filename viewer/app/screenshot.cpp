#include "screenshot.h"

#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "file_chooser.h"
#include "main_window.h"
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

void screenshot_button_cb(Fl_Widget* button, void* window)
{
    button->deactivate();
    Fl::check();
    choose_screenshot_file(static_cast<Fl_Widget*>(window));
    button->activate();
    if (main_window)
        main_window->redraw();
}

void choose_screenshot_file(Fl_Widget*)
{
    IniFile& settings = viewer_settings();
    const std::string start = settings.get("Config", "default_png_dir", ".");
    std::string name = proposed_screenshot_name(dialog_path_input ? dialog_path_input->value() : "");
    if (!choose_file(name, start, "PNG Image\t*.png\n", "Filename", true))
        return;
    settings.set("Config", "default_png_dir", qorhtml::dirName(name));
    save_viewer_settings();
    Fl::awake(write_screenshot, new std::string(name));
}

bool capture_display_group(std::vector<unsigned char>& rgb, int& width, int& height)
{
    if (!main_window || !display_group || display_group->w() <= 0 || display_group->h() <= 0)
        return false;
    fl_open_display();
    width = display_group->w();
    height = display_group->h();
    // the window's size, or more where a corrected display rectangle reaches beyond the window
    const int bitmapW = std::max(main_window->w(), display_group->x() + width);
    const int bitmapH = std::max(main_window->h(), display_group->y() + height);
    Fl_Offscreen bitmap = fl_create_offscreen(bitmapW, bitmapH);
    {
        fl_begin_offscreen(bitmap);
        // what shows where the display group draws nothing: the window's own background
        fl_rectf(0, 0, bitmapW, bitmapH, main_window->color());
        display_group->damage(FL_DAMAGE_ALL);
        // the group and its children draw at their window coordinates
        static_cast<Fl_Widget*>(display_group)->draw();
        rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        fl_read_image(rgb.data(), display_group->x(), display_group->y(), width, height);
        fl_end_offscreen();
    }
    fl_delete_offscreen(bitmap);
    // the group drew for the picture only: the screen is drawn again as usual
    display_group->redraw();
    return true;
}

void write_screenshot(void* name)
{
    std::unique_ptr<std::string> file(static_cast<std::string*>(name));
    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;
    if (!capture_display_group(rgb, width, height)) {
        qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogError,
                        "screenshot %s not written: no display group\n", file->c_str());
        return;
    }
    write_png_file(*file, rgb.data(), width, height);
}
