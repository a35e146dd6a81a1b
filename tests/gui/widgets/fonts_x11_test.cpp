// Font matching against the toolkit's live font list on the test display, with fontconfig as the
// oracle (ctest label x11; scripts/with-xvfb.sh sets FONTCONFIG_FILE to the DejaVu-only list).
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include "gui/widgets/font_match.h"

#include <FL/Fl.H>

#include <string>
#include <vector>

namespace {

using qortest::runCommand;
using qortest::shellQuote;

// Relative to the source tree; the read, the rewrite and the failure message share it.
const char* const kFontList = "tests/data/fonts/fltk-fonts.txt";

TEST(FontsX11Test, LiveListIsTheCheckedInList)
{
    const std::vector<std::string> live = qorgui::toolkit_font_names();
    // When regenerating, the file is rewritten before it is read back, so the comparison below
    // then checks that the names survive the round trip through one line each.
    if (qortest::regenerating_goldens()) {
        std::string text;
        for (const std::string& name : live)
            text += name + "\n";
        ASSERT_TRUE(qortest::writeFile(qortest::sourcePath(kFontList), text));
    }
    const std::vector<std::string> kept =
        qortest::splitLines(qortest::readFile(qortest::sourcePath(kFontList)));
    // Vector equality makes the order of the names count, not just the set.
    EXPECT_EQ(live, kept) << "the toolkit reports other fonts than " << kFontList
                          << " (regenerate it with scripts/regen-goldens.sh)";
    // the process-wide list is built from the same names
    qorgui::build_font_list();
    EXPECT_EQ(qorgui::process_fonts().list().size(), qorgui::make_font_list(live).size());
}

struct Face {
    std::vector<std::string> families; // every family name of the font file
    bool bold, italic, condensed;
};

// What fontconfig picks for a pattern, as fc-query describes the chosen file.
Face fontconfig_face(const std::string& pattern)
{
    // The format prints no newline, so the output can be quoted as the path for fc-query.
    const auto file = runCommand("fc-match -f '%{file}' " + shellQuote(pattern));
    EXPECT_EQ(file.status, 0) << pattern;
    const auto described =
        runCommand("fc-query -f '%{family}|%{weight}|%{slant}|%{width}\\n' " + shellQuote(file.out));
    EXPECT_EQ(described.status, 0) << file.out;
    Face face{};
    std::vector<std::string> fields;
    std::string field;
    // The added '|' closes the last field in the same branch as the others: "DejaVu
    // Sans|80|0|100|" yields four fields. Without it the width would be lost. Only the first
    // described face is read, and at(0) throws if there is none.
    for (char c : qortest::splitLines(described.out).at(0) + "|") {
        if (c == '|') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    EXPECT_EQ(fields.size(), 4u) << described.out;
    // EXPECT_EQ does not leave the function, so this return keeps the indexing below in range. The
    // face returned has no families and matches no toolkit font.
    if (fields.size() != 4)
        return face;
    std::string name;
    // Same closing separator: "DejaVu Sans,DejaVu Sans Condensed" becomes two names.
    for (char c : fields[0] + ",") {
        if (c == ',') {
            face.families.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    // On fontconfig's scales bold is 200, roman slant 0 and normal width 100. An oblique face,
    // slant 110, therefore counts as italic.
    face.bold = std::stoi(fields[1]) >= 200;
    face.italic = std::stoi(fields[2]) > 0;
    face.condensed = std::stoi(fields[3]) < 100;
    return face;
}

// The toolkit's description of one of its fonts: a style letter (' ', 'B', 'I', 'P') before the
// fontconfig family.
Face toolkit_face(int font)
{
    const std::string raw = Fl::get_font(static_cast<Fl_Font>(font));
    Face face{};
    // The empty family list stops the test at its size assertion.
    if (raw.empty())
        return face;
    face.families.push_back(raw.substr(1));
    face.bold = raw[0] == 'B' || raw[0] == 'P';
    face.italic = raw[0] == 'I' || raw[0] == 'P';
    // The style letter does not cover width, so it is read from the family name.
    face.condensed = raw.find("Condensed") != std::string::npos;
    return face;
}

TEST(FontsX11Test, ChosenFaceIsTheOneFontconfigPicks)
{
    struct Request {
        const char* family;
        bool condensed;
    };
    const Request requests[] = {
        {"DejaVu Sans", false}, {"DejaVu Serif", false}, {"DejaVu Sans Mono", false},
        {"DejaVu Sans", true},  {"DejaVu Serif", true},
    };
    for (const Request& r : requests) {
        for (int bold = 0; bold < 2; ++bold) {
            for (int italic = 0; italic < 2; ++italic) {
                // Italic is bit 0, the width value starts at bit 4 and the weight value at bit 8:
                // bold italic condensed gives 0x731.
                const unsigned style =
                    (italic ? 1u : 0u) | (bold ? 7u << 8 : 0u) | (r.condensed ? 3u << 4 : 0u);
                const std::string pattern = std::string(r.family) +
                                            (bold ? ":weight=bold" : ":weight=regular") +
                                            (italic ? ":slant=italic" : ":slant=roman") +
                                            (r.condensed ? ":width=condensed" : ":width=normal");
                const Face want = fontconfig_face(pattern);
                const int font = qorgui::find_font(r.family, style);
                const Face got = toolkit_face(font);
                // Guards the families[0] reads below.
                ASSERT_EQ(got.families.size(), 1u) << pattern;
                // One match is enough, since the file may list several names while the toolkit
                // gives one.
                bool family_ok = false;
                for (const std::string& f : want.families)
                    family_ok = family_ok || f == got.families[0];
                EXPECT_TRUE(family_ok) << pattern << ": chose " << got.families[0];
                EXPECT_EQ(got.bold, want.bold) << pattern;
                EXPECT_EQ(got.italic, want.italic) << pattern;
                EXPECT_EQ(got.condensed, want.condensed) << pattern;
            }
        }
    }
}

} // namespace
