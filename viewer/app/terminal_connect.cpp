/*
 * Runs the viewer's link to a terminal: the connect button, the address dialog, the region layout
 * sent on connecting and the lookup of the region a reply belongs to. Connecting marks the viewer
 * connected, sets the transport's address, sends the layout and then shows the regions' dialogs
 * there; a layout that fails or gets no answer takes the mark and the address back. The connected
 * flag and the button's picture change together in one helper. Replies come back through the two
 * functions handed to the transport at installation.
 */
#include "terminal_connect.h"

#include "button_images.h"
#include "common/base/ini_file.h"
#include "region_dialog.h"
#include "service/display_queries.h"
#include "service/request_builders.h"
#include "service/ui_adapt.h"
#include "service/ui_region.h"
#include "service/waits.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <vector>

namespace panelscope {

namespace {

// Results of a synchronous call: no answer within kSyncWaitMs, and a request that could not go
// out. Either one ends the connection when the layout is sent.
constexpr int kTimedOut = -13;
constexpr int kNotSent = -14;
constexpr int kSyncWaitMs = 10000;

// The address dialog's answer while it is open: the user data of its callbacks.
struct AddressAnswer {
    Viewer& viewer;
    // Filled in once the dialog's widgets exist and before it is shown, so the callbacks find it
    // set.
    Fl_Input* input = nullptr;
    bool accepted = false;
};

void showConnected(Viewer& viewer, bool connected)
{
    viewer.terminal_connected = connected;
    viewer.connect_button->image(
        button_image(connected ? ButtonImage::TerminalTick : ButtonImage::TerminalCross));
    viewer.connect_button->redraw();
}

void accept(Fl_Widget* widget, void* data)
{
    auto* answer = static_cast<AddressAnswer*>(data);
    answer->viewer.terminal_address_text = answer->input->value();
    answer->accepted = true;
    widget->window()->hide();
}

} // namespace

void connect_button_cb(Fl_Widget* widget, void*)
{
    Viewer& viewer = viewer_of(widget);
    if (viewer.terminal_connected) {
        disconnect_from_terminal(viewer);
        return;
    }
    // The button shows the tick while the address dialog is open; a cancel puts the cross back.
    showConnected(viewer, true);
    std::string address = viewer_settings().get("Config", "default_terminal", "");
    if (!ask_terminal_address(viewer, address)) {
        showConnected(viewer, false);
        return;
    }
    connect_to_terminal(viewer, address);
}

bool ask_terminal_address(Viewer& viewer, std::string& address)
{
    viewer.terminal_address_text = address;
    AddressAnswer answer{viewer};
    // With a group still current, FLTK would make the new window its child. The saved group
    // returns once the dialog is built.
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    Fl_Double_Window dialog(330, 100);
    // The dialog owns the widgets made from here to end() and deletes them when it goes out of
    // scope.
    auto* input = new Fl_Input(25, 25, 280, 25, "Terminal address:");
    input->align(FL_ALIGN_TOP_LEFT);
    // Enter answers even when the preset address was not edited.
    input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    input->callback(terminal_input_cb, &answer);
    input->value(viewer.terminal_address_text.c_str());
    auto* cancel = new Fl_Button(25, 60, 105, 25, "Cancel");
    cancel->callback(terminal_cancel_cb, &answer);
    auto* connect = new Fl_Button(200, 60, 105, 25, "Connect");
    connect->callback(terminal_connect_cb, &answer);
    dialog.end();
    dialog.set_modal();
    Fl_Group::current(saved);

    answer.input = input;
    viewer.address_dialog = &dialog;
    // the window button hides the dialog without an answer: a cancel
    dialog.show();
    while (dialog.shown())
        Fl::wait();
    // The dialog lives on this stack frame, so the pointer must not outlast the loop. After a
    // cancel the caller's address stays as it was.
    viewer.address_dialog = nullptr;
    if (answer.accepted)
        address = viewer.terminal_address_text;
    return answer.accepted;
}

void terminal_cancel_cb(Fl_Widget* widget, void* data)
{
    static_cast<AddressAnswer*>(data)->accepted = false;
    widget->window()->hide();
}

void terminal_input_cb(Fl_Widget* widget, void* data)
{
    accept(widget, data);
}

void terminal_connect_cb(Fl_Widget* widget, void* data)
{
    accept(widget, data);
}

void connect_to_terminal(Viewer& viewer, const std::string& address)
{
    showConnected(viewer, true);
    qorgui::setTerminalAddress(address);
    // Saved before the first send, so an address that fails is still the preset of the next
    // dialog.
    viewer_settings().set("Config", "default_terminal", address);
    save_viewer_settings();
    if (!send_layout_or_drop(viewer))
        return;
    // The mode is 2 | 4 = 6: the terminal gets the dialog, no local one is built, and an
    // unreadable file raises no alert.
    for (size_t i = 0; i < viewer.regions.size(); ++i)
        if (!viewer.regions[i].url.empty())
            show_region(viewer, static_cast<int>(i), kShowTerminal | kShowQuiet);
}

void disconnect_from_terminal(Viewer& viewer)
{
    viewer.terminal_statistics = DialogStatistics();
    showConnected(viewer, false);
    qorgui::setTerminalAddress("");
}

bool send_layout_or_drop(Viewer& viewer)
{
    // Copied first, because a failure resets the address before the alert names it.
    const std::string address = qorgui::viewerTransport()->address();
    const int sent = send_terminal_layout(viewer);
    // a terminal that does not answer in time is treated like one that cannot be reached
    if (sent != kNotSent && sent != kTimedOut)
        return true;
    showConnected(viewer, false);
    qorgui::setTerminalAddress("");
    alert_format(viewer_ask(), "Failed to connect to %s", address.c_str());
    return false;
}

int send_terminal_layout(const Viewer& viewer)
{
    std::vector<qorgui::UIRegion> layout;
    for (const RegionView& region : viewer.regions)
        layout.push_back({region.id, region.left, region.top, region.right, region.bottom, 0});
    // data() of an empty vector need not be null, so a table without regions goes out as an
    // explicit null with count 0.
    return qorgui::uiLayout(layout.empty() ? nullptr : layout.data(), static_cast<int>(layout.size()));
}

void drop_silent_terminal(Viewer& viewer, int result)
{
    // A result of -14 changes nothing here. The connected check keeps a late timeout from
    // disconnecting twice.
    if (result == kTimedOut && viewer.terminal_connected)
        disconnect_from_terminal(viewer);
}

void install_terminal_transport(Viewer& viewer)
{
    qorgui::setTransport(qorgui::viewerTransport());
    // Both functions hold the viewer by reference, so it must live as long as the transport may
    // call them.
    qorgui::viewerTransport()->setRegions(
        {[&viewer](int message_id) { return find_terminal_region(viewer, message_id); },
         [&viewer](int region_id, const qoripc::JSObject& reply) {
             terminal_result_cb(viewer, region_id, reply);
         }});
    // a silent terminal must not freeze the viewer's main thread in a synchronous call
    qorgui::setSyncWaitLimit(kSyncWaitMs);
}

std::optional<int> find_terminal_region(const Viewer& viewer, int message_id)
{
    // The first region with the id decides: if it takes no input the search ends without a result,
    // even when a later region holds the same id.
    for (const RegionView& region : viewer.regions) {
        // an empty msg_id equals no id, -1 (0xFFFFFFFF on the wire) included
        if (region.msg_id != message_id)
            continue;
        // only a region whose local dialog takes input follows the terminal's answers
        if (region.id == -1 || region.no_inputs)
            return std::nullopt;
        return region.id;
    }
    return std::nullopt;
}

void terminal_result_cb(Viewer& viewer, int region_id, const qoripc::JSObject& reply)
{
    handle_result(viewer, region_id, reply, ResultSource::Terminal);
}

} // namespace panelscope
