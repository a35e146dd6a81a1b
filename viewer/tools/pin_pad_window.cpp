#include "pin_pad_window.h"

#include "gui/pin/pin_pad.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/fl_utf8.h>

#include <algorithm>

namespace panelscope {

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 65;
constexpr int kMaxDigits = 12;

// States of an entry.
constexpr int kInProgress = 0;
constexpr int kConfirmed = 1;
constexpr int kCancelled = -1;

// Statuses the poll reports.
constexpr int kStatusDone = 0;
constexpr int kStatusTyping = 2;
constexpr int kStatusCancelled = 5;

// The pad's process-wide state, shared with the PIN field through the pad functions.
struct PadState {
    Fl_Double_Window* window = nullptr;
    Fl_Secret_Input* input = nullptr;
    int state = kInProgress;
    int confirmed_digits = 0;
    int max_digits = kMaxDigits;
    Fl_Widget* owner = nullptr; // watched: the toolkit clears it when the owner is deleted
};

PadState pad;

// Characters in the field (each counts as a digit), as the one byte of the record holds them.
int typed_characters()
{
    if (!pad.input)
        return 0;
    return std::min(
        fl_utf_nb_char(reinterpret_cast<const unsigned char*>(pad.input->value()), pad.input->size()), 255);
}

void open_window()
{
    pad.window = new Fl_Double_Window(kWidth, kHeight);
    pad.input = new Fl_Secret_Input(35, 10, 100, 20, "PIN");
    pad.input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    pad.input->callback(pin_input_cb);
    pad.input->maximum_size(pad.max_digits);
    auto* cancel = new Fl_Button(53, 35, 55, 25, "Cancel");
    cancel->callback(pin_cancel_cb);
    pad.window->end();
    if (pad.owner) {
        Fl_Window* over = pad.owner->as_window() ? pad.owner->as_window() : pad.owner->top_window();
        pad.window->position(over->x() + (over->w() - kWidth) / 2, over->y() + (over->h() - kHeight) / 2);
    } else {
        pad.window->position(Fl::x() + (Fl::w() - kWidth) / 2, Fl::y() + (Fl::h() - kHeight) / 2);
    }
    pad.window->show();
}

void close_window()
{
    delete pad.window;
    pad.window = nullptr;
    pad.input = nullptr;
}

void write_record(int* status, unsigned char* info, int code, int digits)
{
    if (status)
        *status = code;
    if (info) {
        info[0] = static_cast<unsigned char>(digits);
        info[1] = 0;
    }
}

} // namespace

void pin_pad_set_owner(Fl_Window* main_window)
{
    if (pad.owner)
        Fl::release_widget_pointer(pad.owner);
    pad.owner = main_window;
    if (pad.owner)
        Fl::watch_widget_pointer(pad.owner);
}

Fl_Window* pin_pad_window()
{
    return pad.window;
}

Fl_Input* pin_pad_input()
{
    return pad.input;
}

void pin_input_cb(Fl_Widget*, void*)
{
    pad.confirmed_digits = typed_characters();
    pad.state = kConfirmed;
}

void pin_cancel_cb(Fl_Widget*, void*)
{
    pad.state = kCancelled;
}

extern "C" int kpd_GetPINResponse(int* status, unsigned char* info)
{
    // only an entry in progress needs the window: a finished one would flash up just to be closed
    if (!pad.window && pad.state == kInProgress)
        open_window();
    switch (pad.state) {
    case kInProgress:
        write_record(status, info, kStatusTyping, typed_characters());
        return 0;
    case kConfirmed:
    case 2:
        write_record(status, info, kStatusDone, pad.confirmed_digits);
        close_window();
        return 0;
    case kCancelled:
        write_record(status, info, kStatusCancelled, 0);
        close_window();
        return 0;
    default:
        close_window();
        return 0;
    }
}

extern "C" void pin_pad_begin(void)
{
    pad.state = kInProgress;
    close_window();
}

extern "C" void pin_pad_cancel(void)
{
    pad.state = kCancelled;
}

extern "C" void pin_pad_set_max_digits(int n)
{
    pad.max_digits = std::clamp(n, 0, kMaxDigits);
}

} // namespace panelscope
