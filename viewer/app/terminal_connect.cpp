#include "terminal_connect.h"

#include "button_images.h"
#include "common/base/ini_file.h"
#include "gui/service/display_queries.h"
#include "gui/service/request_builders.h"
#include "gui/service/ui_adapt.h"
#include "gui/service/ui_region.h"
#include "gui/service/waits.h"
#include "main_window.h"
#include "result_handler.h"
#include "show_region.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <vector>

namespace {

constexpr int kTimedOut = -13;
constexpr int kNotSent = -14;
constexpr int kSyncWaitMs = 10000;

Fl_Window* gAddressDialog = nullptr;
Fl_Input* gAddressInput = nullptr;
bool gAccepted = false;

void showConnected(bool connected)
{
    terminal_connected = connected;
    connect_button->image(button_image(connected ? ButtonImage::TerminalTick : ButtonImage::TerminalCross));
    connect_button->redraw();
}

void accept(Fl_Widget* widget)
{
    terminal_address_text = gAddressInput->value();
    gAccepted = true;
    widget->window()->hide();
}

} // namespace

void connect_button_cb(Fl_Widget*, void*)
{
    if (terminal_connected) {
        disconnect_from_terminal();
        return;
    }
    showConnected(true);
    std::string address = viewer_settings().get("Config", "default_terminal", "");
    if (!ask_terminal_address(address)) {
        showConnected(false);
        return;
    }
    connect_to_terminal(address);
}

bool ask_terminal_address(std::string& address)
{
    terminal_address_text = address;
    gAccepted = false;
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    Fl_Double_Window dialog(330, 100);
    auto* input = new Fl_Input(25, 25, 280, 25, "Terminal address:");
    input->align(FL_ALIGN_TOP_LEFT);
    input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    input->callback(terminal_input_cb);
    input->value(terminal_address_text.c_str());
    auto* cancel = new Fl_Button(25, 60, 105, 25, "Cancel");
    cancel->callback(terminal_cancel_cb);
    auto* connect = new Fl_Button(200, 60, 105, 25, "Connect");
    connect->callback(terminal_connect_cb);
    dialog.end();
    dialog.set_modal();
    Fl_Group::current(saved);

    gAddressDialog = &dialog;
    gAddressInput = input;
    // the window button hides the dialog without an answer: a cancel
    dialog.show();
    while (dialog.shown())
        Fl::wait();
    gAddressDialog = nullptr;
    gAddressInput = nullptr;
    if (gAccepted)
        address = terminal_address_text;
    return gAccepted;
}

void terminal_cancel_cb(Fl_Widget* widget, void*)
{
    gAccepted = false;
    widget->window()->hide();
}

void terminal_input_cb(Fl_Widget* widget, void*)
{
    accept(widget);
}

void terminal_connect_cb(Fl_Widget* widget, void*)
{
    accept(widget);
}

Fl_Window* open_terminal_address_dialog()
{
    return gAddressDialog;
}

void connect_to_terminal(const std::string& address)
{
    showConnected(true);
    qorgui::setTerminalAddress(address);
    viewer_settings().set("Config", "default_terminal", address);
    save_viewer_settings();
    if (!send_layout_or_drop())
        return;
    for (size_t i = 0; i < regions.size(); ++i)
        if (!regions[i].url.empty())
            show_region(static_cast<int>(i), kShowTerminal | kShowQuiet);
}

void disconnect_from_terminal()
{
    terminal_statistics = DialogStatistics();
    showConnected(false);
    qorgui::setTerminalAddress("");
}

bool send_layout_or_drop()
{
    const std::string address = qorgui::viewerTransport()->address();
    const int sent = send_terminal_layout();
    // a terminal that does not answer in time is treated like one that cannot be reached
    if (sent != kNotSent && sent != kTimedOut)
        return true;
    showConnected(false);
    qorgui::setTerminalAddress("");
    alert_format(viewer_ask(), "Failed to connect to %s", address.c_str());
    return false;
}

int send_terminal_layout()
{
    std::vector<qorgui::UIRegion> layout;
    for (const RegionView& region : regions)
        layout.push_back({region.id, region.left, region.top, region.right, region.bottom, 0});
    return qorgui::uiLayout(layout.empty() ? nullptr : layout.data(), static_cast<int>(layout.size()));
}

void drop_silent_terminal(int result)
{
    if (result == kTimedOut && terminal_connected)
        disconnect_from_terminal();
}

void install_terminal_transport()
{
    qorgui::setTransport(qorgui::viewerTransport());
    qorgui::viewerTransport()->setRegions({find_terminal_region, terminal_result_cb});
    // a silent terminal must not freeze the viewer's main thread in a synchronous call
    qorgui::setSyncWaitLimit(kSyncWaitMs);
}

std::optional<int> find_terminal_region(int message_id)
{
    std::lock_guard<std::mutex> lock(region_mutex);
    for (const RegionView& region : regions) {
        if (region.msg_id != message_id)
            continue;
        // only a region whose local dialog takes input follows the terminal's answers
        if (region.id == -1 || region.no_inputs)
            return std::nullopt;
        return region.id;
    }
    return std::nullopt;
}

void terminal_result_cb(int region_id, const qoripc::JSObject& reply)
{
    handle_result(region_id, reply, ResultSource::Terminal);
}
