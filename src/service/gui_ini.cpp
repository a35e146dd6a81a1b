#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "service/properties.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/gui_ini";

// How a gui.ini value becomes a field.
enum class IniRule {
    kSeparator,     // taken when it differs from the default passed to the read
    kText,          // taken as it stands
    kDecimal,       // atoi
    kHexadecimal,   // strtol with base 16 (a leading 0x is accepted)
    kScrollDisplay, // atoi, 1 to 99 becoming 100
    kStyleSheet,    // an absolute name as it stands, else found in the resource or default directory
};

struct IniKey {
    const char* section;
    const char* key;
    const char* defaultText;
    IniRule rule;
    std::string UIProperties::*text; // the field of a text rule
    int UIProperties::*number;       // the field of a number rule
};

// The keys in the order they are read; the key map (a whole section) follows the separators.
const IniKey kSeparatorKeys[] = {
    {"input", "decimal_separator", ",", IniRule::kSeparator, &UIProperties::decimal_separator, nullptr},
    {"input", "thousands_separator", ".", IniRule::kSeparator, &UIProperties::thousands_separator, nullptr},
};
const IniKey kOtherKeys[] = {
    {"font", "name", "", IniRule::kText, &UIProperties::default_font, nullptr},
    {"font", "size", "", IniRule::kDecimal, nullptr, &UIProperties::default_font_size},
    {"scroll", "color", "", IniRule::kHexadecimal, nullptr, &UIProperties::scroll_color},
    {"scroll", "display", "", IniRule::kScrollDisplay, nullptr, &UIProperties::scroll_display},
    {"stylesheet", "css", "", IniRule::kStyleSheet, &UIProperties::css, nullptr},
};

// strtol's reading of the leading number, clamped to int where atoi or a cast would overflow.
int leadingNumber(const std::string& text, int base)
{
    const long long value = std::strtoll(text.c_str(), nullptr, base);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void apply(UIProperties& p, const IniFile& ini, const IniKey& k)
{
    const std::string value = ini.get(k.section, k.key, k.defaultText);
    if (value.empty() || (k.rule == IniRule::kSeparator && value == k.defaultText))
        return;
    switch (k.rule) {
    case IniRule::kSeparator:
    case IniRule::kText:
        p.*k.text = value;
        break;
    case IniRule::kDecimal:
        p.*k.number = leadingNumber(value, 10);
        break;
    case IniRule::kHexadecimal:
        p.*k.number = leadingNumber(value, 16);
        break;
    case IniRule::kScrollDisplay: {
        const int n = leadingNumber(value, 10);
        p.*k.number = n >= 1 && n <= 99 ? 100 : n;
        break;
    }
    case IniRule::kStyleSheet: {
        // not found in either directory: the field keeps its value
        const std::string found = qorhtml::isAbsolutePath(value) ? value : p.findFile(value);
        if (!found.empty())
            p.*k.text = found;
        break;
    }
    }
}

} // namespace

void UIProperties::readIni()
{
    requestMembers_.reset();
    const std::string path = findFile("gui.ini");
    if (path.empty()) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "%s not found: %s;%s\n", "gui.ini",
                        qorhtml::joinPath(resource_path, "gui.ini").c_str(),
                        qorhtml::joinPath(default_path, "gui.ini").c_str());
        return;
    }
    const IniFile ini(path);
    for (const IniKey& k : kSeparatorKeys)
        apply(*this, ini, k);
    const std::string keys = ini.section("keymap");
    if (!keys.empty())
        keymap = keys;
    for (const IniKey& k : kOtherKeys)
        apply(*this, ini, k);
}

} // namespace qorgui
