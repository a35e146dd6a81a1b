/*
 * Puts a dialog with real PIN and signature inputs into a window and records what comes out of it.
 * The constructor resets the stub pad and installs the notification recorder before it creates the
 * dialog; then show loads a page, pointer feeds events through the toolkit, and the callbacks fill
 * actions, notifications and value_checks. The screen owns the dialog and deletes it either in the
 * action callback or in its destructor.
 */
#include "pinsig_dialog.h"

#include "common/base/log.h"
#include "common/engine/style/inherited_style.h"
#include "gui/pin/pin_notify.h"
#include "gui/pin/pin_pad_stub.h"
#include "support/gui/gui_test_support.h"

#include <FL/Fl.H>

namespace qortest {

int count_pixels(const Picture& picture, const Fl_Widget& widget, uint32_t rgb, int tolerance)
{
    int n = 0;
    for (int y = widget.y(); y < widget.y() + widget.h(); ++y)
        for (int x = widget.x(); x < widget.x() + widget.w(); ++x)
            if (expect_pixel(picture, x, y, rgb, tolerance))
                ++n;
    return n;
}

PinSigDialog::PinSigDialog(int x, int y, int w, int h) : TestDialog(x, y, w, h, false) {}

qorhtml::HtmlCore::Input* PinSigDialog::create_input(Block* block, int kind, const InheritedStyle& style,
                                                     const Attributes& attributes, DeclarationTable table)
{
    // Kinds 8 and 16 bypass the TestDialog factory through the qualified call below. The training
    // input asks for keypad at each use, so a test may set it after the page is loaded; until then
    // there are no keys.
    if (kind != 8 && kind != 16)
        return TestDialog::create_input(block, kind, style, attributes, table);
    Input* input = HtmlWidget::create_input(block, kind, style, attributes, table);
    // the test's keypad stands in for the dialog's PIN key buttons
    if (auto* training = dynamic_cast<HtmlPinTraining*>(input))
        training->keys = [this] { return keypad ? keypad() : std::vector<qorgui::PinKey>(); };
    return input;
}

PinSigScreen::PinSigScreen(int w, int h) : window(w, h), region(0, 0, w, h)
{
    // the toolkit thread logs on the GUI channel
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
    qorgui::pinpad_stub::reset();
    qorgui::set_pin_notifier([this](const std::string& name, const qoripc::JSObject& parameter) {
        notifications.push_back(name + " " + parameter.dump());
    });
    dialog = new PinSigDialog(0, 0, w, h);
    dialog->callback(
        [](Fl_Widget* widget, void* data) {
            auto* screen = static_cast<PinSigScreen*>(data);
            auto* dialog = static_cast<qorgui::HtmlWidget*>(widget);
            // The action is copied before the dialog may be deleted below; a callback without an
            // action input is recorded as an empty string.
            screen->actions.push_back(dialog->action_input ? dialog->action_input->action() : std::string());
            if (screen->delete_on_action) {
                // Taken out of the group first, so that region keeps no pointer to a deleted
                // child.
                screen->region.remove(dialog);
                delete dialog;
                screen->dialog = nullptr;
            }
        },
        this);
    dialog->value_change_callback = [](qorgui::HtmlWidget*, void* data) {
        ++static_cast<PinSigScreen*>(data)->value_checks;
    };
    dialog->value_change_data = this;
    region.add(dialog);
    // Both groups opened themselves for new widgets when constructed, so the inner one is closed
    // here and the window after it.
    region.end();
    window.add(region);
    window.end();
}

PinSigScreen::~PinSigScreen()
{
    window.hide();
    // Null if an action already deleted it. A child still in region would be deleted by the group
    // as well.
    if (dialog) {
        region.remove(dialog);
        delete dialog;
    }
    qorgui::set_pin_notifier(nullptr);
}

void PinSigScreen::show(const std::string& html)
{
    dialog->load_html(html, ".", false);
    // A failed assertion only leaves this function; the calling test goes on.
    ASSERT_TRUE(show_and_wait(window));
}

Picture PinSigScreen::redraw_picture()
{
    EXPECT_TRUE(redraw_and_wait(window));
    return read_window(window);
}

void PinSigScreen::pointer(int event, int x, int y)
{
    // Fl::handle reads position, button and state from these globals, so they must be set before
    // the dispatch. On a release the button no longer counts as held.
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window.x_root() + x;
    Fl::e_y_root = window.y_root() + y;
    Fl::e_keysym = FL_Button + 1;
    Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
    Fl::handle(event, &window);
}

} // namespace qortest
