#pragma once

namespace qorgui {

// Digit keys accepted in a row by buttons and text inputs whose digit limit is on; one count for
// the whole process, shared by every dialog (toolkit thread only). A limited widget takes a digit
// key only while the count is at most kMaxDigitRun - 1 and increments it; the next digit in a row
// is swallowed.
extern int consecutive_digit_keys;

constexpr int kMaxDigitRun = 3;

// A digit key is an event key '0' to '9' (keypad digits are other keys and do not count).
bool is_digit_key(int key);

// One key handled by a button or text input: false when it must be swallowed (a digit key after a
// full run in a widget whose digit limit is 1), otherwise true, counting a digit key in such a
// widget. A widget without the limit ends the run; a non-digit key in a limited one leaves it.
bool count_digit_key(int digit_limit, int key);

// Ends the run where a dialog sees the user move on: a pointer press, release or drag, or the
// key-up of a key that is not a digit. Other events leave the count alone.
void reset_digit_run(int event, int key);

} // namespace qorgui
