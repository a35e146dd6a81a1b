#pragma once

#include <cstddef>
#include <string>

// A PIN pad without a window, for tests, dialogshot and benchmarks: kpd_GetPINResponse answers from
// a queue, filled by a test or from QOR_PINPAD_SCRIPT, and the pad records what it was asked.
namespace qorgui::pinpad_stub {

// One answer of kpd_GetPINResponse: its result, the status, the digit count and the key code.
struct Answer {
    int result = 0;
    int status = 2;
    int digits = 0;
    int key = 0;
};

// What the pad was asked since the last reset.
struct Record {
    int begins = 0;      // pin_pad_begin calls
    int cancels = 0;     // pin_pad_cancel calls
    int polls = 0;       // kpd_GetPINResponse calls
    int max_digits = -1; // the last pin_pad_set_max_digits, -1 before any
};

// Empties the queue and the record. The environment's script is read at the first use of the pad
// or of these functions unless a reset came first.
void reset();
// Appends one answer; an empty queue answers "in progress, 0 digits".
void push(const Answer& answer);
// Appends the answers of a script "result,status,digits,key;..." (decimal, or hexadecimal with
// 0x; blanks around the numbers and empty entries are allowed; digits and key in 0..255). False,
// and nothing appended, for a malformed script.
bool load_script(const std::string& script);
// Appends the script in QOR_PINPAD_SCRIPT (nothing when unset); false when it is malformed.
bool load_environment();
// Answers still queued.
std::size_t pending();
Record record();

} // namespace qorgui::pinpad_stub
