#pragma once

// The PIN pad as the PIN entry polls it. The digits stay inside the pad: its caller learns only
// how many were typed and the code of the last key. The functions are declared here and defined by
// whoever links the screen layer: the viewer's desktop pad, or qorpinpadstub for tests and tools.

#ifdef __cplusplus
extern "C" {
#endif

// Size of the record kpd_GetPINResponse fills: byte 0 the digit count, bytes 1 to 8 the PIN-block
// field, whose first byte is the code of the last key.
#define PIN_PAD_INFO_SIZE 9

// Reports the state of the running entry in *status (2 in progress, 0 confirmed, 5 cancelled, 6 or
// 10 bypass requested, 12 timed out, anything else an error) and `info` (both zeroed by the
// caller); 0 when the pad answered, anything else when the call itself failed.
int kpd_GetPINResponse(int* status, unsigned char* info);
// Starts an entry at the pad (a window left open by an earlier entry is closed).
void pin_pad_begin(void);
// Cancels the running entry: the next poll reports status 5.
void pin_pad_cancel(void);
// The most digits the next entry takes (at most 12).
void pin_pad_set_max_digits(int n);

#ifdef __cplusplus
}
#endif
