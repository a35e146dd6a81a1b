#pragma once

namespace qorgui {

// The toolkit key of a terminal key code (the table the dialog widget shares): 8 BackSpace,
// 13 Enter, 27 Escape, 128-140 the function keys 0-12, 141 gives 0x8A; every other code 0.
int fltk_key(int code);

// Whether a toolkit key is one of the function keys F0 to F35.
bool is_function_key(int key);

} // namespace qorgui
