/*
 * Fills the call table with the FreeType library's own functions.
 */
#include "prt/freetype_calls.h"

namespace qorprt {

FreeTypeCalls freetype_calls()
{
    return FreeTypeCalls{FT_Init_FreeType, FT_New_Face, FT_Load_Char};
}

} // namespace qorprt
