#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qorgui {

// The viewer's own key map, used when its settings hold none: digit keys of a terminal keypad with
// their letters ("%20" is a blank).
extern const char* const kDefaultKeyMap;

// Multi-tap modes of a key map's "mode" line.
enum MultitapMode { MULTITAP_TIMED = 0, MULTITAP_ALPHA = 1, MULTITAP_MIXED = 2 };

// What a key map text and a set of allowed characters configure in a text field.
struct KeyMapSettings {
    std::map<char, std::u32string> keymap; // first byte of a key to its characters, never empty
    std::set<uint16_t> allowed_chars;      // low 16 bits of the allowed characters; empty allows all
    int multitap_mode = MULTITAP_TIMED;
    int mode_key = 0; // toolkit key of the mode key; 0 for none
};

// Parses a key map ("KEY=VALUE" lines, ";" comments, "%XX" byte escapes, "mode=alpha N" or
// "mode=mixed N") whose sequences keep only the characters of `allowed_utf8` (when not empty).
// Malformed lines are skipped; any bytes give a result.
KeyMapSettings parse_keymap(const std::string& keymap_text, const std::string& allowed_utf8);

// Whether a character passes a set of allowed characters: compared by its low 16 bits; an empty
// set allows everything.
bool char_allowed(const std::set<uint16_t>& allowed, char32_t c);

} // namespace qorgui
