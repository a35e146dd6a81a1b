/*
 * Carries out what each poll of a PIN field asks for and counts it, so that tests can check the
 * effects. The timer calls poll_pin(), poll() asks the state, and apply() acts on the answer, in
 * two halves when a BackSpace has to be sent in between.
 */
#include "pin_field_harness.h"

#include "common/base/log.h"

namespace qortest {

PinFieldHarness::PinFieldHarness(const qorgui::PinSettings& settings)
    : poll_timer(&PinFieldHarness::poll_pin, this),
      state(std::make_unique<qorgui::PinInputState>(settings, poll_timer))
{
}

GuiLogChannel::GuiLogChannel()
{
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
}

void PinFieldHarness::poll_pin(void* harness)
{
    static_cast<PinFieldHarness*>(harness)->poll();
}

void PinFieldHarness::poll()
{
    ++polls;
    apply(state->poll(visible));
}

void PinFieldHarness::apply(qorgui::PinPoll result)
{
    if (result.set_text)
        text = result.text;
    if (result.send_backspace) {
        ++backspaces;
        state->sending_backspace = true;
        // the field sees the key first, as the top-level window hands it down
        if (state->key_event_result() == 0) {
            ++declined_backspaces;
            if (on_backspace)
                on_backspace();
        }
        if (!state)
            return; // the dialog went away with the key: the poll ends here
        state->sending_backspace = false;
        // The second half replaces the first: activity, beep and callback below come from
        // resume_poll().
        result = state->resume_poll();
    }
    if (result.key_activity)
        ++key_activities;
    if (result.error_beep)
        ++beeps;
    if (result.fire_callback) {
        // A null result_action means the element's own action runs.
        actions.push_back(result.result_action ? result.result_action : element_action);
        if (stop_on_action)
            state->stop();
    }
}

} // namespace qortest
