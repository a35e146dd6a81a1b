#include "gui/pin/pin_training_state.h"

#include "gui/pin/pin_notify.h"
#include "gui/pin/timeout_slot.h"

#include <FL/Enumerations.H>

#include <cstdint>

namespace qorgui {

namespace {

constexpr int kCancelKey = 27;

// The first key whose rectangle holds the point, edges included.
const PinKey* keyAt(const std::vector<PinKey>& keys, int px, int py)
{
    for (const PinKey& key : keys) {
        const int64_t x = key.x, y = key.y;
        if (x <= px && px <= x + key.w && y <= py && py <= y + key.h)
            return &key;
    }
    return nullptr;
}

bool isZero(const qorhtml::TimeSpec& t)
{
    return t.sec == 0 && t.nsec == 0;
}

int64_t wholeMs(const qorhtml::TimeSpec& t)
{
    return t.sec * 1000 + t.nsec / 1000000;
}

} // namespace

PinTrainingState::PinTrainingState(TimeoutSlot& dwell_timer)
    : monotonic(qorhtml::monotonicNow), dwell_timer_(dwell_timer)
{
}

void PinTrainingState::dwell_elapsed(int key)
{
    notify_pin_training("selected", key);
}

TrainingResult PinTrainingState::handle(int event, int px, int py, const std::vector<PinKey>& keys)
{
    TrainingResult result;
    if (event == FL_RELEASE) {
        dwell_timer_.remove();
        current_key = -1;
        return result;
    }
    if (event != FL_PUSH && event != FL_DRAG)
        return result;
    result.handled = 1;
    const PinKey* key = keyAt(keys, px, py);
    if (!key || key->code == -1)
        return result;
    if (event == FL_PUSH)
        result.fire_callback = press(key->code);
    else
        arrive(key->code);
    return result;
}

bool PinTrainingState::press(int key)
{
    const qorhtml::TimeSpec now = monotonic();
    // zero stands for no earlier press (and for a double tap already used up)
    const bool earlier = !isZero(last_push);
    const int64_t elapsed = wholeMs(now - last_push);
    last_push = now;
    if (!earlier || elapsed > kDoubleTapMs) {
        arrive(key);
        return false;
    }
    last_push = qorhtml::TimeSpec();
    dwell_timer_.remove();
    current_key = key;
    // a double tap confirms the key reached by sliding, wherever it lands
    if (selected_key < 0)
        selected_key = key;
    notify_pin_training("confirmed", selected_key);
    return current_key == kCancelKey;
}

void PinTrainingState::arrive(int key)
{
    if (key == current_key)
        return;
    const int previous = current_key;
    current_key = key;
    if (previous == -1) {
        // the finger just came onto the keypad: announce the key if it stays
        dwell_timer_.add(kDwellSeconds, key);
        return;
    }
    selected_key = key;
    dwell_timer_.remove();
    notify_pin_training("selected", key);
}

} // namespace qorgui
