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
    // the whole text must be the reference: "amp;x" is no reference but a text starting with 'a'
    if (!text.empty() && text.find(';') == std::string::npos) {
        const std::string reference = "&" + text + ";";
        const int32_t c = qorhtml::decode_entity(reference.c_str(), reference.c_str() + reference.size());
        if (c >= 0)
            return c;
    }
    return static_cast<signed char>(text.empty() ? 0 : text[0]);
}

int key_code(const std::string& text)
{
    const int c = entity_or_first_byte(text);
    if (c >= 8 && c <= 141)
        if (const int key = fltk_key(c))
            return key;
    return c;
}

bool is_function_key(int key)
{
    return key >= FL_F && key <= FL_F_Last;
}

} // namespace qorgui
