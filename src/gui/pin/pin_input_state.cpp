/*
 * Drives a PIN entry from a timer: poll() checks that the field is live, visible and drawn and
 * begins an entry at the pad if none is active, then ask_pad() turns the pad's answer into
 * `value`, masks and a PinPoll for the widget. after_backspace_rule() publishes the key and either
 * arms the next poll or hands over to end_entry(). A path that returns without arming the timer
 * asks for no further poll. While the widget sends a BackSpace, the answer waits in status_,
 * digits_, key_ and old_value_ for resume_poll(). Nothing here clears result_action once it is
 * set.
 */
#include "gui/pin/pin_input_state.h"

#include "common/base/encoding.h"
#include "common/base/log.h"
#include "gui/pin/pin_notify.h"
#include "gui/pin/pin_pad.h"
#include "gui/pin/timeout_slot.h"

#include <algorithm>

namespace qorgui {

namespace {

constexpr const char* kLogSource = "../src/gui/pininput";

// Pad statuses.
constexpr int kStatusDone = 0;
constexpr int kStatusRunning = 2;
constexpr int kStatusCancelled = 5;
constexpr int kStatusBypass = 6;
constexpr int kStatusBypassAlt = 10;
constexpr int kStatusTimeout = 12;

// Key codes of the pad.
constexpr int kKeyBackSpace = 8;
constexpr int kKeyRefused = 0xF9;

bool isSelectKey(int key)
{
    return key >= 0xD0 && key <= 0xDF;
}

// The name a pad key code goes out under, or "" for a code without one.
const char* padKeyName(int key)
{
    // Plain and 0xD0-range codes share names, so 27 and 0xD2 both go out as "cancel". Code 0 is
    // "digit" because the count can change without a key code.
    switch (key) {
    case 27:
    case 0xD2:
        return "cancel";
    case 8:
    case 0xD3:
        return "clear";
    case 13:
    case 0xDE:
        return "enter";
    case 0:
    case 0xD1:
        return "digit";
    default:
        return "";
    }
}

} // namespace

// A bypass setting of 1008 gives code 8 with "before digits" on; plain 8 gives code 8 with it off.
// The timer is kept by reference and must outlive this object.
PinInputState::PinInputState(const PinSettings& settings, TimeoutSlot& poll_timer)
    : mask_char(settings.mask_char), bypass_code(settings.bypass % 1000),
      bypass_before_digits(settings.bypass > 1000), auto_enter(settings.auto_enter),
      clear_all(settings.clear_all), min_digits(settings.min_digits), algorithm(settings.algorithm),
      max_digits(settings.max_digits), navigator(settings.navigator), poll_timer_(poll_timer)
{
    prepare();
    poll_timer_.add(kPollSeconds, 0);
}

PinInputState::~PinInputState()
{
    // The timer goes first, so that no poll can reach an object being destroyed.
    poll_timer_.remove();
    cancel_pin();
}

void PinInputState::prepare()
{
    // Does nothing at the pad when called from the constructor, where no entry is active yet.
    cancel_pin();
    // only the low 8 bits count: a "maxlength" of 256 gives the pad 0
    pin_pad_set_max_digits(std::min(max_digits & 0xFF, 12));
}

void PinInputState::cancel_pin()
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogDebug, "cancel_pin()\n");
    // Makes repeated calls harmless: stop() followed by the destructor publishes a single
    // "cancel".
    if (!active)
        return;
    pin_pad_cancel();
    notify_pin_state("cancel");
    active = false;
}

void PinInputState::stop()
{
    poll_timer_.remove();
    stopped = true;
    resume_pending_ = false;
    cancel_pin();
}

int PinInputState::key_event_result() const
{
    const int result = sending_backspace ? 0 : 1;
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogDebug, "PinInput::handle() return %d\n", result);
    return result;
}

std::string PinInputState::mask_text(int digits) const
{
    // The pad's count is a byte, so the clamp bounds the text: 20 digits still show 13 masks.
    const int shown = std::clamp(digits, 0, kMaxMasks);
    return qorhtml::utf16ToUtf8(std::u16string(static_cast<size_t>(shown), static_cast<char16_t>(mask_char)));
}

PinPoll PinInputState::fire(PinPoll out) const
{
    out.fire_callback = true;
    out.result_action = result_action;
    return out;
}

PinPoll PinInputState::poll(bool visible)
{
    PinPoll out;
    // a finished dialog's field neither polls nor starts a new entry
    if (stopped)
        return out;
    // A new poll drops the unfinished rest of an earlier one; a late resume_poll() then returns an
    // empty result.
    resume_pending_ = false;
    if (!visible) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogDebug,
                        "PIN input widget is invisible => cancel PIN input\n");
        result_action = "return -8";
        value = "error";
        cancel_pin();
        return fire(out);
    }
    // Waiting for the first draw only re-arms the timer; the pad is not begun, so no "start" goes
    // out yet.
    if (!drawn && !navigator) {
        poll_timer_.add(kPollSeconds, 0);
        return out;
    }
    if (!active) {
        pin_pad_begin();
        active = true;
        notify_pin_state("start");
    }
    // An earlier failure is reported again without asking the pad.
    if (result_action) {
        value = "error";
        return fire(out);
    }
    return ask_pad(out);
}

PinPoll PinInputState::ask_pad(PinPoll out)
{
    int status = 0;
    unsigned char info[PIN_PAD_INFO_SIZE] = {};
    const int result = kpd_GetPINResponse(&status, info);
    const int digits = info[0];
    const int key = info[1]; // the first byte of the PIN-block field: the last key's code
    // Saved before `value` is overwritten, since the later steps detect a change by comparing the
    // two.
    old_value_ = value;
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogDebug,
                    "kpd_GetPINResponse() r=%d status=%d digits=%d encPinBlock[0]=0x%02x\n", result, status,
                    digits, static_cast<unsigned>(key));
    if (result != 0) {
        // the entry stays active: "cancel" goes out when the dialog stops the field
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "kpd_GetPINResponse() failed with %d!\n",
                        result);
        result_action = "return -10";
        value = "error";
        return fire(out);
    }

    bool showCount = false;
    switch (status) {
    case kStatusBypass:
    case kStatusBypassAlt:
        // Reached with code 0 and "before digits" on, the bypass is refused; in the other cases it
        // ends the entry with result_action still null.
        if (bypass_code != 0 || !bypass_before_digits) {
            value = "bypass";
            break;
        }
        // a bypass after digits is refused once: the entry starts again and goes on as in progress
        active = false;
        // With this off, the next bypass is accepted. `active` is already false, so prepare() only
        // sets the digit limit, and the next poll begins a new entry with its own "start".
        bypass_before_digits = false;
        notify_pin_state("cancel");
        prepare();
        status = kStatusRunning;
        value = std::to_string(digits);
        showCount = true;
        break;
    case kStatusDone:
    case kStatusRunning:
        value = std::to_string(digits);
        // The first digit uses up a "before digits" bypass: with setting 1008, code 8 drops to 0,
        // and the bypass case above then refuses the request.
        if (digits != 0 && bypass_before_digits)
            bypass_code = 0;
        showCount = true;
        break;
    case kStatusCancelled:
        value = "cancel";
        result_action = "return -1";
        break;
    case kStatusTimeout:
        value = "timeout";
        result_action = "return -3";
        break;
    default:
        value = "error";
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "kpd_GetPINResponse(): Error: status=%d!\n",
                        status);
        result_action = "return -10";
        break;
    }
    // Unsuccessful ends and an accepted bypass skip this, so the masks already shown stay as they
    // are.
    if (showCount) {
        out.set_text = true;
        out.text = mask_text(digits);
    }
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogDebug, "value=%s oldval=%s\n", value.c_str(),
                    old_value_.c_str());
    status_ = status;
    digits_ = digits;
    key_ = key;

    if (old_value_ == "0" && value == "0" && key == kKeyBackSpace) {
        // the clear key on an empty PIN reaches the dialog as BackSpace, which it may take as a
        // back key and go away: the widget sends it and resumes only when it is still there
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogDebug, "send backspace\n");
        out.send_backspace = true;
        resume_pending_ = true;
        return out;
    }
    if (value != old_value_ || key != 0)
        out.key_activity = true;
    return after_backspace_rule(out);
}

PinPoll PinInputState::resume_poll()
{
    PinPoll out;
    if (!resume_pending_ || stopped)
        return out;
    resume_pending_ = false;
    return after_backspace_rule(out);
}

PinPoll PinInputState::after_backspace_rule(PinPoll out)
{
    // A count going from 3 to 4 with key 0 is published as "confirmed", "digit", 4. Key 0xD1 goes
    // out as "selected", "digit" without a count, and 0xF9 only beeps.
    if (status_ == kStatusRunning && (value != old_value_ || key_ != 0)) {
        const char* name = padKeyName(key_);
        if (isSelectKey(key_))
            notify_pin_state("selected", name);
        else if (key_ == kKeyRefused)
            out.error_beep = true;
        else
            notify_pin_state("confirmed", name, digits_);
    }
    // result_action is public, so one set while the BackSpace was being delivered ends the entry
    // even though the pad reports it running.
    if (status_ == kStatusRunning && !result_action) {
        poll_timer_.add(poll_period(), 0);
        return out;
    }
    return end_entry(out);
}

PinPoll PinInputState::end_entry(PinPoll out)
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogDebug,
                    "do_callback() with status %d, result_action=%s\n", status_,
                    result_action ? result_action : "");
    // Cleared so that a later stop() or destructor does not publish "cancel" after the entry's
    // final state.
    active = false;
    if (value == "error" || value == "timeout" || value == "cancel")
        notify_pin_state("cancel");
    else if (value == "bypass")
        notify_pin_state("bypass");
    else
        notify_pin_state("ok", std::string(), digits_);
    return fire(out);
}

} // namespace qorgui
