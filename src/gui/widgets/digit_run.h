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

// Ends the run where a dialog sees the user move on: a pointer press, release or drag, or the
// key-up of a key that is not a digit. Other events leave the count alone.
void reset_digit_run(int event, int key);

} // namespace qorgui
