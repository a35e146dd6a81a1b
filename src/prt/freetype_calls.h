#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qorprt {

// The FreeType entry points through which the text renderer starts its library, opens faces and
// loads glyphs; tests hand in their own to count the calls or to make them fail.
struct FreeTypeCalls {
    FT_Error (*init_library)(FT_Library* library);
    FT_Error (*new_face)(FT_Library library, const char* path, FT_Long index, FT_Face* face);
    FT_Error (*load_char)(FT_Face face, FT_ULong code, FT_Int32 flags);
};

// FreeType's own entry points.
FreeTypeCalls freetype_calls();

} // namespace qorprt
