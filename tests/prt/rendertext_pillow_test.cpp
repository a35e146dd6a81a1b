/*
 * Checks the renderer's text widths against Pillow for several faces, sizes and texts. All
 * questions go to a single Python run as tab-separated lines, and the answers come back one per
 * line in the same order. A list of rows built in step with the input tells which face, size and
 * text an answer belongs to.
 */
#include "prt/rendertext.h"

#include "prt/font_fixtures.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

namespace qorprt {
namespace {

// Pillow's advance of each line "path<TAB>size<TAB>whole|glyphs<TAB>text": of the whole text, or
// summed glyph by glyph (our renderer does not kern, Pillow's basic layout does).
const char* const kPillowAdvances = R"(
import sys
from PIL import ImageFont
for line in sys.stdin.read().split("\n"):
    if not line:
        continue
    path, size, mode, text = line.split("\t")
    font = ImageFont.truetype(path, int(size), layout_engine=ImageFont.Layout.BASIC)
    if mode == "whole":
        print(font.getlength(text))
    else:
        print(sum(font.getlength(c) for c in text))
)";

TEST(TextRendererPillow, AdvancesEqualPillowForTheSameFaceAndSize)
{
    setenv("QOR_PRT_FONT_DIRS", test::dejavuDir().c_str(), 1);
    struct Face {
        std::string family;
        int style;
        std::string file;
        const char* mode; // "whole" for a face without kerning
    };
    const Face faces[] = {
        {"dejavu sans mono", 0, "DejaVuSansMono.ttf", "whole"},
        {"dejavu sans", 0, "DejaVuSans.ttf", "glyphs"},
        {"dejavu sans", 0x700, "DejaVuSans-Bold.ttf", "glyphs"},
        {"dejavu serif", 0x1, "DejaVuSerif-Italic.ttf", "glyphs"},
    };
    const int sizes[] = {12, 17, 24, 31, 48};
    // The literal is split after \x9f because a hex escape swallows every hex digit that follows,
    // and the next letter, e, is one.
    const std::string texts[] = {
        "Total",
        "TOTAL EUR 1,234.50",
        "VISA **** **** 1234  Auth: 0A9F",
        "Gr\xc3\xbc\xc3\x9f"
        "e, Caf\xc3\xa9 \xe2\x82\xac 3.20",
        "iiiiWWWW....mmmm",
        "",
    };
    std::string input;
    struct Row {
        size_t face;
        int size;
        size_t text;
    };
    std::vector<Row> rows;
    for (size_t f = 0; f < std::size(faces); ++f)
        for (const int size : sizes)
            for (size_t t = 0; t < std::size(texts); ++t) {
                // A text must hold no tab or newline, as these part the fields and lines. The
                // empty text still makes a line that the script answers, since its other fields
                // are filled.
                input += test::dejavu(faces[f].file) + "\t" + std::to_string(size) + "\t" + faces[f].mode +
                         "\t" + texts[t] + "\n";
                rows.push_back({f, size, t});
            }
    const qortest::ProcessResult pillow = qortest::runPython(kPillowAdvances, input);
    ASSERT_EQ(pillow.status, 0) << pillow.out;
    const std::vector<std::string> lines = qortest::splitLines(pillow.out);
    // 4 faces, 5 sizes and 6 texts make 120 rows. One line too few or too many would shift later
    // answers to the wrong row.
    ASSERT_EQ(lines.size(), rows.size());

    TextRenderer r;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Face& face = faces[rows[i].face];
        ASSERT_TRUE(r.select_font(face.family, rows[i].size, face.style)) << "row " << i;
        // Kept as a double and compared without tolerance, so a fraction in Pillow's length would
        // show as a failure.
        const double want = std::stod(lines[i]);
        EXPECT_EQ(r.text_width(texts[rows[i].text]), want)
            << "row " << i << ": " << face.file << " " << rows[i].size << " \"" << texts[rows[i].text]
            << "\"";
    }
}

} // namespace
} // namespace qorprt
