#pragma once

#include <string>

namespace qorgui {

// The toolkit key of a terminal key code (the table the dialog widget shares): 8 BackSpace,
// 13 Enter, 27 Escape, 128-140 the function keys 0-12, 141 gives 0x8A; every other code 0.
int fltk_key(int code);

// The character a key attribute names: a character reference written without its "&" and ";"
// ("#13", "#x41", "amp"), else the first byte of the text as a signed char (0 for "").
int entity_or_first_byte(const std::string& text);

// The toolkit key of a key attribute ("accesskey", "sepkey"): its character as above, through
// the terminal table when that maps it (a reference to 13 gives Enter), else the character itself.
int key_code(const std::string& text);

// Whether a toolkit key is one of the function keys F0 to F35.
bool is_function_key(int key);

} // namespace qorgui
