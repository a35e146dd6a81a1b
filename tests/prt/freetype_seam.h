#pragma once

#include "prt/freetype_calls.h"

#include <string>

namespace qorprt::test {

// FreeType behind counters, with switches that make starting or opening a face fail.
struct Seam {
    static inline int inits = 0;
    static inline int faces = 0;
    static inline int loads = 0;
    static inline bool failInit = false;
    static inline bool failFace = false;
    static inline std::string failFacePath; // opening a path that holds this text fails too

    static void reset()
    {
        inits = faces = loads = 0;
        failInit = failFace = false;
        failFacePath.clear();
    }
    static FT_Error init(FT_Library* library)
    {
        ++inits;
        return failInit ? FT_Err_Out_Of_Memory : FT_Init_FreeType(library);
    }
    static FT_Error newFace(FT_Library library, const char* path, FT_Long index, FT_Face* face)
    {
        ++faces;
        if (failFace || (!failFacePath.empty() && std::string(path).find(failFacePath) != std::string::npos))
            return FT_Err_Cannot_Open_Resource;
        return FT_New_Face(library, path, index, face);
    }
    static FT_Error loadChar(FT_Face face, FT_ULong code, FT_Int32 flags)
    {
        ++loads;
        return FT_Load_Char(face, code, flags);
    }
    static FreeTypeCalls calls() { return FreeTypeCalls{init, newFace, loadChar}; }
};

} // namespace qorprt::test
