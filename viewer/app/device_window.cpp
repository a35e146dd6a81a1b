#include "device_window.h"

#include "gui/images/image_loader.h"
#include "main_window.h"
#include "result_handler.h"
#include "viewer/ask.h"
#include "viewer/device_file.h"
#include "viewer/viewer_state.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>

#include <cstdio>
#include <vector>

namespace {

// Owned here; never deleted at exit, when the toolkit's display may be gone.
Fl_Image* gPicture = nullptr;
std::array<KeyButtonRecord, kDeviceKeyCount> gKeyRecords;
bool gAlertsOnStderr = false;

// The viewer's boxes, with every alert on standard error too when asked for; or nothing at all.
class DeviceAsk : public Ask {
public:
    explicit DeviceAsk(DeviceAlerts alerts) : silent_(alerts == DeviceAlerts::Silent) {}
    void alert(const std::string& text) override
    {
        if (silent_)
            return;
        if (gAlertsOnStderr) {
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
        }
        viewer_ask().alert(text);
    }
    void message(const std::string& text) override
    {
        if (!silent_)
            viewer_ask().message(text);
    }
    int choice(const std::string& text, const std::vector<std::string>& buttons) override
    {
        return silent_ ? -1 : viewer_ask().choice(text, buttons);
    }

private:
    bool silent_;
};

// The shape box and the display group, made once and added after the controls.
void createShape()
{
    if (shape_box)
        return;
    Fl_Group::current(nullptr);
    shape_box = new Fl_Box(0, 0, 1, 1);
    shape_box->align(FL_ALIGN_IMAGE_BACKDROP);
    display_group = new Fl_Group(0, 0, 1, 1);
    display_group->end();
    main_window->add(shape_box);
    main_window->add(display_group);
}

void createKeyButton(Fl_Button*& slot, KeyButtonRecord& record, Fl_Window* window, int code)
{
    Fl_Group::current(nullptr);
    slot = new Fl_Button(0, 0, 1, 1);
    slot->clear_visible_focus();
    slot->box(FL_NO_BOX);
    slot->down_box(FL_NO_BOX);
    record.window = window;
    record.code = code;
    slot->user_data(&record);
    slot->callback(key_button_cb);
    window->add(slot);
}

// The shape picture goes through the screen layer's decoders, which refuse a picture of more than
// 4096 x 4096 pixels before allocating it: a device file may come from the command port.
bool loadPicture(const std::string& path)
{
    forget_device_picture();
    qorgui::DecodedImage decoded = qorgui::decode_image(path);
    if (decoded.load != qorgui::ImageLoad::Decoded)
        return false;
    gPicture = decoded.image.release();
    return true;
}

void place(Fl_Widget* widget, const Placement& placement)
{
    widget->resize(placement.x, placement.y, placement.w, placement.h);
    if (placement.shown) {
        widget->activate();
        widget->show();
    } else {
        widget->deactivate();
        widget->hide();
    }
}

} // namespace

void create_key_buttons(Fl_Window* window)
{
    for (size_t i = 0; i < kDeviceKeys.size(); ++i)
        if (!key_buttons[i])
            createKeyButton(key_buttons[i], gKeyRecords[i], window, kDeviceKeys[i].code);
}

Fl_Image* device_picture()
{
    return gPicture;
}

void forget_device_picture()
{
    // the shape box must not keep drawing a picture that is gone
    if (shape_box && shape_box->image() == gPicture)
        shape_box->image(nullptr);
    delete gPicture;
    gPicture = nullptr;
}

void device_alerts_on_stderr(bool on)
{
    gAlertsOnStderr = on;
}

bool read_device_file(const std::string& path, DeviceAlerts alerts)
{
    createShape();
    DeviceAsk ask(alerts);
    DeviceDefinition device;
    if (!read_device_definition(path, device, ask))
        return false;
    main_window->copy_label(device_title(device, app_mode).c_str());
    terminal_model_id = device.model_id;
    if (const std::optional<std::string> code = display_code_for_model(device.model_id))
        display_code = *code;
    create_key_buttons(main_window);
    if (!load_device_picture(device, gPicture != nullptr, loadPicture, ask))
        return false;

    const DeviceLayout layout = layout_device(device, gPicture->w(), gPicture->h(), ask);
    main_window->size(layout.window.width, layout.window.height);
    place_controls(layout.window.width);
    shape_box->resize(layout.shape.x, layout.shape.y, layout.shape.w, layout.shape.h);
    shape_box->image(gPicture);
    place(display_group, layout.display);
    if (layout.display.shown)
        display_group->take_focus();
    for (size_t i = 0; i < key_buttons.size(); ++i)
        place(key_buttons[i], layout.keys[i]);
    main_window->redraw();
    return true;
}
