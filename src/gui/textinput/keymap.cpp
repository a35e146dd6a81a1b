#include "gui/textinput/keymap.h"

#include "common/base/encoding.h"
#include "common/base/string_helpers.h"
#include "gui/textinput/key_codes.h"

#include <cstdlib>
#include <optional>

namespace qorgui {

const char* const kDefaultKeyMap = "1=qz.1QZ\n2=abc2ABC\n3=def3DEF\n4=ghi4GHI\n5=jkl5JKL\n"
                                   "6=mno6MNO\n7=prs7PRS\n8=tuv8TUV\n9=wxz9WXZ\n0=-%200";

namespace {

// sscanf(value, "<word> %d"): the word, any white space, then a decimal number with an optional
// sign; what follows the number is not looked at. A number too large for int saturates.
std::optional<int> scanWordNumber(const std::string& value, const std::string& word)
{
    if (value.compare(0, word.size(), word) != 0)
        return std::nullopt;
    std::size_t i = word.size();
    while (i < value.size() && qorhtml::isCSpace(value[i]))
        ++i;
    std::size_t digits = i;
    if (digits < value.size() && (value[digits] == '+' || value[digits] == '-'))
        ++digits;
    if (digits >= value.size() || value[digits] < '0' || value[digits] > '9')
        return std::nullopt;
    return qorhtml::atoiSaturated(value.c_str() + i);
}

// A "mode" line: "alpha N" or "mixed N"; anything else changes nothing.
void parseMode(KeyMapSettings& settings, const std::string& value)
{
    const std::string lower = qorhtml::toLower(value);
    if (std::optional<int> n = scanWordNumber(lower, "alpha")) {
        settings.multitap_mode = MULTITAP_ALPHA;
        const int key = fltk_key(*n);
        settings.mode_key = key != 0 ? key : *n;
    } else if (std::optional<int> m = scanWordNumber(lower, "mixed")) {
        settings.multitap_mode = MULTITAP_MIXED;
        settings.mode_key = fltk_key(*m);
    }
}

// Replaces each "%" that has two more bytes behind it, and those two bytes, by the byte that
// strtol reads from them in base 16; a "%" among the last two bytes stays.
std::string unescapeValue(const std::string& value)
{
    std::string bytes;
    bytes.reserve(value.size());
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] == '%' && value.size() - i > 2) {
            // strtol reads a terminated string: hand it exactly the two bytes
            const char digits[3] = {value[i + 1], value[i + 2], '\0'};
            bytes += static_cast<char>(std::strtol(digits, nullptr, 16));
            i += 3;
        } else {
            bytes += value[i];
            ++i;
        }
    }
    return bytes;
}

void parseLine(KeyMapSettings& settings, const std::string& line)
{
    if (line.empty() || line[0] == ';' || line[0] == '=')
        return;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    std::size_t keyEnd = equals;
    while (keyEnd > 0 && qorhtml::isCSpace(line[keyEnd - 1]))
        --keyEnd;
    std::size_t valueStart = equals + 1;
    while (valueStart < line.size() && qorhtml::isCSpace(line[valueStart]))
        ++valueStart;
    const std::string key = line.substr(0, keyEnd);
    const std::string value = line.substr(valueStart);
    if (qorhtml::toLower(key) == "mode") {
        parseMode(settings, value);
        return;
    }
    const std::u32string decoded = qorhtml::utf8ToUcs4(unescapeValue(value));
    std::u32string sequence;
    for (char32_t c : decoded)
        if (char_allowed(settings.allowed_chars, c))
            sequence += c;
    if (!sequence.empty())
        settings.keymap[key[0]] = sequence;
}

} // namespace

bool char_allowed(const std::set<uint16_t>& allowed, char32_t c)
{
    return allowed.empty() || allowed.count(static_cast<uint16_t>(c & 0xFFFF)) != 0;
}

KeyMapSettings parse_keymap(const std::string& keymap_text, const std::string& allowed_utf8)
{
    KeyMapSettings settings;
    for (char32_t c : qorhtml::utf8ToUcs4(allowed_utf8))
        settings.allowed_chars.insert(static_cast<uint16_t>(c & 0xFFFF));
    std::size_t start = 0;
    while (start <= keymap_text.size()) {
        std::size_t end = keymap_text.find('\n', start);
        if (end == std::string::npos)
            end = keymap_text.size();
        parseLine(settings, qorhtml::trim(keymap_text.substr(start, end - start)));
        start = end + 1;
    }
    return settings;
}

} // namespace qorgui
