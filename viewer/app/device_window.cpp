/*
 * Loads a device file and reshapes the main window to match it. read_device_file reads the
 * definition, loads the picture, computes a layout from the picture's size and then moves the
 * existing widgets into place; select_device adds remembering the path once that has succeeded.
 * The viewer owns the picture through a raw pointer that the shape box also draws from, so
 * replacing it goes through forget_device_picture. Problems are reported through a DeviceAsk,
 * which decides where the text goes.
 */
#include "device_window.h"

#include "common/base/ini_file.h"
#include "gui/images/image_loader.h"
#include "key_buttons.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/device_file.h"
#include "viewer/files/viewer_settings.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>

#include <cstdio>
#include <vector>

namespace panelscope {

namespace {

constexpr int kRow = 25;

// The viewer's boxes, standard error, both, or nothing at all.
class DeviceAsk : public Ask {
public:
    DeviceAsk(DeviceAlerts alerts, DeviceReports reports)
        : silent_(alerts == DeviceAlerts::Silent), reports_(reports)
    {
    }
    void alert(const std::string& text) override
    {
        if (silent_)
            return;
        // The two tests overlap: a value that is neither Boxes nor StderrOnly passes both, so the
        // text goes to standard error and to a box. message() below picks just one of the two.
        if (reports_ != DeviceReports::Boxes)
            toStderr(text);
        if (reports_ != DeviceReports::StderrOnly)
            viewer_ask().alert(text);
    }
    void message(const std::string& text) override
    {
        if (silent_)
            return;
        if (reports_ == DeviceReports::StderrOnly)
            toStderr(text);
        else
            viewer_ask().message(text);
    }
    int choice(const std::string& text, const std::vector<std::string>& buttons) override
    {
        // Where no box may be shown nobody can answer, so -1 comes back at once and the caller
        // never waits.
        return silent_ || reports_ == DeviceReports::StderrOnly ? -1 : viewer_ask().choice(text, buttons);
    }

private:
    static void toStderr(const std::string& text)
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }

    bool silent_;
    DeviceReports reports_;
};

// The shape box and the display group, made once and added after the controls.
void createShape(Viewer& viewer)
{
    if (viewer.shape_box)
        return;
    // With no current group the new widgets join nothing by themselves; the add() calls below
    // decide their place. Children are drawn in order, so the display group comes after the shape
    // box to lie on top of its picture.
    Fl_Group::current(nullptr);
    viewer.shape_box = new Fl_Box(0, 0, 1, 1);
    viewer.shape_box->align(FL_ALIGN_IMAGE_BACKDROP);
    // The one-pixel size is a placeholder until read_device_file has a layout.
    viewer.display_group = new Fl_Group(0, 0, 1, 1);
    viewer.display_group->end();
    viewer.main_window->add(viewer.shape_box);
    viewer.main_window->add(viewer.display_group);
}

// The shape picture goes through the screen layer's decoders, which refuse a picture of more than
// 4096 x 4096 pixels before allocating it: a device file may come from the command port.
bool loadPicture(Viewer& viewer, const std::string& path)
{
    // The old picture goes first, so after a failed decode the viewer has none and device_picture
    // is null.
    forget_device_picture(viewer);
    qorgui::DecodedImage decoded = qorgui::decode_image(path);
    if (decoded.load != qorgui::ImageLoad::Decoded)
        return false;
    // From here the viewer owns the image, and forget_device_picture deletes it.
    viewer.device_picture = decoded.image.release();
    return true;
}

void place(Fl_Widget* widget, const Placement& placement)
{
    widget->resize(placement.x, placement.y, placement.w, placement.h);
    // Active and visible are switched together, so a widget hidden for one device is usable again
    // when the next one shows it.
    if (placement.shown) {
        widget->activate();
        widget->show();
    } else {
        widget->deactivate();
        widget->hide();
    }
}

} // namespace

void place_controls(Viewer& viewer, int width)
{
    // Three rows of 25 pixels, the lower two filled from both ends. For a width of 400 the path
    // input runs from 95 to 325, and the three buttons start at 325, 350 and 375. The 170 is the
    // chooser's 95 plus those three buttons, so the width has to be larger than that.
    viewer.main_menu->resize(0, 0, width, kRow);
    viewer.region_chooser->resize(0, kRow, 95, kRow);
    viewer.dialog_path_input->resize(95, kRow, width - 170, kRow);
    viewer.reload_button->resize(width - 75, kRow, kRow, kRow);
    viewer.browse_button->resize(width - 50, kRow, kRow, kRow);
    viewer.connect_button->resize(width - kRow, kRow, kRow, kRow);
    viewer.result_output->resize(95, 2 * kRow, width - 95, kRow);
    viewer.screenshot_button->resize(0, 2 * kRow, kRow, kRow);
}

void forget_device_picture(Viewer& viewer)
{
    // the shape box must not keep drawing a picture that is gone
    if (viewer.shape_box && viewer.shape_box->image() == viewer.device_picture)
        viewer.shape_box->image(nullptr);
    // Deleting null does nothing, so this also works before the first picture. Clearing the
    // pointer keeps a second call from deleting the same image again.
    delete viewer.device_picture;
    viewer.device_picture = nullptr;
}

bool read_device_file(Viewer& viewer, const std::string& path, DeviceAlerts alerts)
{
    createShape(viewer);
    DeviceAsk ask(alerts, viewer.device_reports);
    DeviceDefinition device;
    // A definition that cannot be read returns before the title, model or keys are touched.
    if (!read_device_definition(path, device, ask))
        return false;
    viewer.main_window->copy_label(device_title(device, viewer.app_mode).c_str());
    viewer.terminal_model_id = device.model_id;
    // A model without a code of its own leaves the display code as it was.
    if (const std::optional<std::string> code = display_code_for_model(device.model_id))
        viewer.display_code = *code;
    create_key_buttons(viewer);
    const auto load = [&viewer](const std::string& picture) { return loadPicture(viewer, picture); };
    // Whether a picture exists is asked before the call, since running load drops the current one.
    if (!load_device_picture(device, viewer.device_picture != nullptr, load, ask))
        return false;

    // The layout depends on the picture's size, so a picture must be present by this point.
    Fl_Image* picture = viewer.device_picture;
    const DeviceLayout layout = layout_device(device, picture->w(), picture->h(), ask);
    // Resizing a window can move its children, so every widget is placed after it.
    viewer.main_window->size(layout.window.width, layout.window.height);
    place_controls(viewer, layout.window.width);
    viewer.shape_box->resize(layout.shape.x, layout.shape.y, layout.shape.w, layout.shape.h);
    viewer.shape_box->image(picture);
    place(viewer.display_group, layout.display);
    // A hidden widget cannot take the focus, hence the test and the place after show().
    if (layout.display.shown)
        viewer.display_group->take_focus();
    // Keys are matched by position: layout.keys needs an entry for each button, in the same order.
    for (size_t i = 0; i < viewer.key_buttons.size(); ++i)
        place(viewer.key_buttons[i], layout.keys[i]);
    viewer.main_window->redraw();
    return true;
}

void select_device(Viewer& viewer, const std::string& path)
{
    // a device that did not load is not taken: every later start would come up empty with it
    if (!read_device_file(viewer, path))
        return;
    viewer.device_path = path;
    viewer_settings().set("Config", "default_device", path);
    save_viewer_settings();
}

} // namespace panelscope
