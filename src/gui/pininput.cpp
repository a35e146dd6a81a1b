#include "gui/pininput.h"

#include "gui/widgets/saved_key_event.h"
#include "gui/widgets/sound.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace qorgui {

namespace {

PinSettings settings_of(int min_digits, int max_digits, int algorithm, uint16_t mask_char, int bypass,
                        bool auto_enter, bool clear_all, bool navigator)
{
    PinSettings settings;
    settings.min_digits = min_digits;
    settings.max_digits = max_digits;
    settings.algorithm = algorithm;
    settings.mask_char = mask_char;
    settings.bypass = bypass;
    settings.auto_enter = auto_enter;
    settings.clear_all = clear_all;
    settings.navigator = navigator;
    return settings;
}

// An empty event text the toolkit may point at.
char empty_text[1] = "";

} // namespace

PinInput::PinInput(int x, int y, int w, int h, int min_digits, int max_digits, int algorithm,
                   uint16_t mask_char, int bypass, bool auto_enter, bool clear_all, PinKeyList* pin_keys,
                   bool navigator)
    : RoundedInput(x, y, w, h), pin_keys(pin_keys), poll_timer(poll_pin, this),
      state(
          settings_of(min_digits, max_digits, algorithm, mask_char, bypass, auto_enter, clear_all, navigator),
          poll_timer)
{
}

PinInput::~PinInput() = default;

void PinInput::draw()
{
    // the caret is painted in the background colour: a PIN field shows no caret
    caret_color = color();
    RoundedInput::draw();
    state.drawn = true;
}

int PinInput::handle(int event)
{
    // no key reaches other widgets while a PIN is entered
    if (event == FL_KEYDOWN || event == FL_KEYUP)
        return state.key_event_result();
    return RoundedInput::handle(event);
}

void PinInput::poll_pin(void* field)
{
    auto* pin = static_cast<PinInput*>(field);
    pin->carry_out(pin->state.poll(pin->visible_r()));
}

bool PinInput::carry_out(PinPoll poll)
{
    if (poll.set_text)
        set_value(poll.text);
    if (poll.send_backspace) {
        if (!send_backspace())
            return false;
        poll = state.resume_poll();
    }
    if (poll.key_activity && !key_activity())
        return false;
    if (poll.error_beep && beep_on_error)
        error_beep(true);
    if (poll.fire_callback) {
        if (poll.result_action)
            if (auto* input = dynamic_cast<qorhtml::HtmlCore::Input*>(this))
                input->set_action(poll.result_action);
        // the action ends the dialog, which may delete this field: nothing is touched afterwards
        do_callback();
        return false;
    }
    return true;
}

bool PinInput::send_backspace()
{
    Fl_Window* top = top_window();
    if (!top)
        return true;
    Fl_Widget_Tracker self(this);
    {
        SavedKeyEvent saved; // a poll runs from a timer, between the user's own events
        Fl::e_text = empty_text;
        Fl::e_length = 0;
        Fl::e_keysym = FL_BackSpace;
        Fl::e_original_keysym = 0;
        state.sending_backspace = true;
        // declined here, the key goes on to the dialog's shortcuts: a back key may replace the
        // dialog, and this field and its window with it
        Fl::handle(FL_KEYDOWN, top);
        if (self.exists())
            Fl::handle(FL_KEYUP, top);
    }
    if (self.deleted())
        return false;
    state.sending_backspace = false;
    return true;
}

bool PinInput::key_activity()
{
    Fl_Widget_Tracker self(this);
    SavedKeyEvent saved; // a poll runs from a timer, between the user's own events
    Fl::e_text = empty_text;
    Fl::e_length = 0;
    Fl::e_keysym = 0;
    // the dialog's inactivity delay, timers and value check see a key press
    handle(FL_KEYDOWN);
    return self.exists();
}

} // namespace qorgui
