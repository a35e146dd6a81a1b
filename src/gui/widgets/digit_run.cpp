/*
 * Counts accepted digit keys in one process-wide run, which a widget without the limit, a pointer
 * event or another key's release ends.
 */
#include "gui/widgets/digit_run.h"

#include <FL/Enumerations.H>

namespace qorgui {

int consecutive_digit_keys = 0;

bool is_digit_key(int key)
{
    return key >= '0' && key <= '9';
}

bool count_digit_key(int digit_limit, int key)
{
    if (digit_limit != 1) {
        consecutive_digit_keys = 0;
        return true;
    }
    if (!is_digit_key(key))
        return true;
    if (consecutive_digit_keys >= kMaxDigitRun)
        return false;
    ++consecutive_digit_keys;
    return true;
}

void reset_digit_run(int event, int key)
{
    // A digit's own key-up must not end the run, or digits typed one by one would never add up.
    if (event == FL_PUSH || event == FL_RELEASE || event == FL_DRAG ||
        (event == FL_KEYUP && !is_digit_key(key)))
        consecutive_digit_keys = 0;
}

} // namespace qorgui
