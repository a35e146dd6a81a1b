#pragma once

#include <string>

namespace qorgui {

// The toolkit key of a terminal key code (the table the dialog widget shares): 8 BackSpace,
// 13 Enter, 27 Escape, 128-140 the function keys 0-12, 141 gives 0x8A; every other code 0.
int fltk_key(int code);

// The character a "pinkey" attribute names: the code of a character reference ("&#13;", "&gt;"),
// else the first byte of the text as a signed value (0 for the empty text).
int entity_or_first_byte(const std::string& text);

// The key of an element's key attribute ("accesskey", "sepkey"): a character reference ("&#13;",
// "&gt;") gives its code, through the table above where it has an entry (13 is Enter); any other
// text gives its first byte as a signed value (0 for the empty text).
int key_code(const std::string& text);

// Whether a toolkit key is one of the function keys F0 to F35.
bool is_function_key(int key);

} // namespace qorgui
