// The key map text: key lines, comments, trimming, byte escapes, the mode line, the allowed
// characters, and the viewer's own map.
#include "gui/textinput/key_codes.h"
#include "gui/textinput/keymap.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <string>

namespace {

using qorgui::parse_keymap;

// The map as "k=seq" lines in key order, the sequences as code points above 0x7E written \uXXXX.
std::string dump(const qorgui::KeyMapSettings& settings)
{
    std::string out;
    for (const auto& entry : settings.keymap) {
        out += entry.first;
        out += '=';
        for (char32_t c : entry.second) {
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[16];
                snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
                out += hex;
            }
        }
        // The closing ';' shows where a sequence ends, trailing blanks included, and an empty map
        // dumps as an empty string.
        out += ';';
    }
    return out;
}

TEST(KeyMap, Lines)
{
    // The whole map is compared, so a surplus entry fails as well as a missing one. A later line
    // for the same key replaces the earlier one. An escape takes two characters after '%': 1=%4
    // has too few and stays as written, while %2541 becomes '%' followed by a plain 41. Decoding
    // comes before the filter: 0x1F600 passes as 0xF600 but is stored whole.
    struct Case {
        std::string text;
        const char* allowed;
        const char* map;
    } cases[] = {
        {"2=abc\n2=xyz", "", "2=xyz;"},
        {"; 2=abc", "", ""},
        {"  2 =  abc  ", "", "2=abc;"},
        {"=abc", "", ""},
        {"2abc", "", ""},
        {"", "", ""},
        {"\n\n", "", ""},
        {"2=abc\r\n3=def\r\n", "", "2=abc;3=def;"},
        {"\t4\t=\tghi", "", "4=ghi;"},
        {"23=abc", "", "2=abc;"}, // only the first byte of a key counts
        {"2==a", "", "2==a;"},    // the value may hold '='
        {"2= ", "", ""},          // no characters: no effect
        {"1=%41%42", "", "1=AB;"},
        {"1=%4", "", "1=%4;"},
        {"1=ab%", "", "1=ab%;"},
        {"1=a%4G", "", "1=a\\u0004;"}, // strtol stops at G
        {"1=%GGx", "", "1=\\u0000x;"},
        {"1=%C3%A4", "", "1=\\u00E4;"},
        {"1=%2541", "", "1=%41;"}, // the new byte is not read again
        {"1=%E2%82", "", ""},      // a cut sequence decodes to nothing
        {"1=\xC3", "", ""},
        {"2=abc2", "0123456789", "2=2;"},
        {"2=abc\n3=def", "abcd", "2=abc;3=d;"},
        {"2=xyz", "abc", ""},
        // the allowed characters compare by their low 16 bits
        {"1=%F0%9F%98%80", "\xEF\x98\x80", "1=\\u1F600;"},
        {"mode=alpha 35\n2=ab", "", "2=ab;"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const qorgui::KeyMapSettings settings = parse_keymap(cases[i].text, cases[i].allowed);
        EXPECT_EQ(cases[i].map, dump(settings)) << "case " << i;
    }
}

TEST(KeyMap, ModeLine)
{
    // With alpha, 35 is kept as it stands; with mixed it becomes 0. Terminal codes are translated
    // in both, such as 139 to F11. A number too large for int ends at its maximum. The last line
    // that parses wins, so mode=nothing leaves the earlier mixed line in force.
    struct Case {
        const char* text;
        int mode;
        int key;
    } cases[] = {
        {"MODE=Alpha 35", 1, 35},
        {"mode=mixed 35", 2, 0},
        {"mode=mixed 139", 2, FL_F + 11},
        {"mode=alpha 8", 1, FL_BackSpace},
        {"mode = alpha13", 1, FL_Enter},
        {"Mode=ALPHA   27 rest", 1, FL_Escape},
        {"mode=alpha 141", 1, 0x8A},
        {"mode=alpha 0", 1, 0},
        {"mode=alpha -5", 1, -5},
        {"mode=mixed 128", 2, FL_F},
        {"mode=alpha 99999999999", 1, 2147483647},
        {"mode=alpha", 0, 0},
        {"mode=alpha x", 0, 0},
        {"mode=alphax 3", 0, 0},
        {"mode=beta 35", 0, 0},
        {"mode=timed", 0, 0},
        {"mode=mixed 13\nmode=nothing", 2, FL_Enter},
        {"mode=mixed 13\nmode=alpha 35", 1, 35},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const qorgui::KeyMapSettings settings = parse_keymap(cases[i].text, "");
        EXPECT_EQ(cases[i].mode, settings.multitap_mode) << "case " << i;
        EXPECT_EQ(cases[i].key, settings.mode_key) << "case " << i;
        // Since a key line goes by the first byte of its key, a mode line, even a malformed one,
        // must not leave an entry for 'm'.
        EXPECT_TRUE(settings.keymap.empty()) << "case " << i;
    }
}

TEST(KeyMap, TheViewersOwnMap)
{
    EXPECT_EQ(
        std::string("1=qz.1QZ\n2=abc2ABC\n3=def3DEF\n4=ghi4GHI\n5=jkl5JKL\n6=mno6MNO\n7=prs7PRS\n8=tuv8TUV\n"
                    "9=wxz9WXZ\n0=-%200"),
        qorgui::kDefaultKeyMap);
    const qorgui::KeyMapSettings settings = parse_keymap(qorgui::kDefaultKeyMap, "");
    // '0' sorts before '1', so the map's last line comes first here. Its %200 is the escape %20, a
    // blank, followed by a plain 0.
    EXPECT_EQ(
        "0=- 0;1=qz.1QZ;2=abc2ABC;3=def3DEF;4=ghi4GHI;5=jkl5JKL;6=mno6MNO;7=prs7PRS;8=tuv8TUV;9=wxz9WXZ;",
        dump(settings));
    EXPECT_EQ(0, settings.multitap_mode);
    EXPECT_EQ(0, settings.mode_key);
}

TEST(KeyMap, AllowedCharacters)
{
    const qorgui::KeyMapSettings settings = parse_keymap("", "a\xC3\xA4\xF0\x9F\x98\x80");
    EXPECT_EQ((std::set<uint16_t>{'a', 0xE4, 0xF600}), settings.allowed_chars);
    EXPECT_TRUE(qorgui::char_allowed(settings.allowed_chars, U'a'));
    // 0x2F600 was not listed; it passes because it shares the low 16 bits 0xF600 with 0x1F600.
    EXPECT_TRUE(qorgui::char_allowed(settings.allowed_chars, char32_t(0x2F600)));
    EXPECT_FALSE(qorgui::char_allowed(settings.allowed_chars, U'b'));
    // An empty set means no restriction, not that nothing is allowed.
    EXPECT_TRUE(qorgui::char_allowed({}, U'b'));
}

TEST(KeyMap, TerminalKeyCodes)
{
    // Codes from 128 count up from FL_F, so 138 is F10. The neighbours 127 and 142, and codes such
    // as 9 or 35, give 0 for no key.
    struct Case {
        int code;
        int key;
    } cases[] = {
        {8, FL_BackSpace}, {13, FL_Enter}, {27, FL_Escape}, {128, FL_F}, {138, FL_F + 10},
        {140, FL_F + 12},  {141, 0x8A},    {9, 0},          {35, 0},     {127, 0},
        {142, 0},          {-1, 0},        {0, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].key, qorgui::fltk_key(cases[i].code)) << "case " << i;
}

} // namespace
