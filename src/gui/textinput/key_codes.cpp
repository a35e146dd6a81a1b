/*
 * Translates key numbers and key attributes into toolkit keys; a table result of 0 means no entry,
 * and key_code then keeps the code itself.
 */
#include "gui/textinput/key_codes.h"

#include "common/html/entities.h"

#include <FL/Enumerations.H>

namespace qorgui {

int fltk_key(int code)
{
    if (code == 8)
        return FL_BackSpace;
    if (code == 13)
        return FL_Enter;
    if (code == 27)
        return FL_Escape;
    if (code >= 128 && code <= 140)
        return FL_F + (code - 128);
    if (code == 141)
        return 0x8A;
    return 0;
}

int entity_or_first_byte(const std::string& text)
{
    const int32_t c = qorhtml::decode_entity(text.c_str(), text.c_str() + text.size());
    return c >= 0 ? c : static_cast<signed char>(text.empty() ? '\0' : text[0]);
}

int key_code(const std::string& text)
{
    const int32_t c = qorhtml::decode_entity(text.c_str(), text.c_str() + text.size());
    if (c < 0)
        return static_cast<signed char>(text.empty() ? '\0' : text[0]);
    // "&#13;" decodes to 13 and becomes FL_Enter; "&gt;" decodes to 62, which lies in the range
    // but has no entry, so 62 stays.
    const int key = c >= 8 && c <= 141 ? fltk_key(c) : 0;
    return key != 0 ? key : c;
}

bool is_function_key(int key)
{
    return key >= FL_F && key <= FL_F_Last;
}

} // namespace qorgui
