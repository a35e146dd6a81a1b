/*
 * Turns the PIN logic's requests to arm and drop into the layer's timeouts: a poll is dropped by
 * call-back and widget, a dwell by call-back alone.
 */
#include "gui/pin_timeouts/layer_timeouts.h"

#include "gui/pin/pin_training_state.h"

#include <cstdint>

namespace qorgui {

void WidgetTimeout::add(double seconds, int)
{
    add_timeout(seconds, callback_, widget_);
}

void WidgetTimeout::remove()
{
    remove_timeout(callback_, widget_);
}

void DwellTimeout::add(double seconds, int key)
{
    // The pointer is the number itself, never dereferenced; fired casts it back.
    add_timeout(seconds, fired, reinterpret_cast<void*>(static_cast<intptr_t>(key)));
}

void DwellTimeout::remove()
{
    // a null data matches every pending dwell
    remove_timeout(fired, nullptr);
}

void DwellTimeout::fired(void* key)
{
    PinTrainingState::dwell_elapsed(static_cast<int>(reinterpret_cast<intptr_t>(key)));
}

} // namespace qorgui
