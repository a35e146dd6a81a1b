/*
 * Builds, compares and updates a font style. parse overlays an element's declarations on the
 * values already held, so a property without a declaration keeps its former value. Several
 * properties share `flags`, each clearing its own bits before setting them.
 */
#include "common/engine/style/font_style.h"

#include "common/base/string_helpers.h"
#include "common/css/css_color.h"
#include "common/css/style_keywords.h"

#include <cstring>

namespace qorhtml {

HtmlBackend::FontStyle::FontStyle(const std::string& family, int size, int flags, uint32_t color)
    : family(family), size(size), flags(flags)
{
    // The parameter hides the member of the same name, hence `this->`.
    for (auto& c : this->color)
        c = color;
}

bool HtmlBackend::FontStyle::operator==(const FontStyle& other) const
{
    // a percentage line height is resolved in place per Block, so such a style equals nothing
    if (line_height.unit != 0 && line_height.unit != 1)
        return false;
    // Comparing the units also rejects a percentage line height held only by `other`, so the test
    // above needs to look at this side alone.
    if (family != other.family || size != other.size || line_height.unit != other.line_height.unit ||
        line_height.number != other.line_height.number || flags != other.flags ||
        text_align != other.text_align)
        return false;
    for (int s = 0; s < CSS::kStateCount; ++s)
        if (color[s] != other.color[s])
            return false;
    return true;
}

void HtmlBackend::FontStyle::parse(DeclarationTable table)
{
    for (int s = 0; s < CSS::kStateCount; ++s)
        if (const char* value = table[s][CSS::COLOR])
            color[s] = parse_color(value);

    const char* const* row = table[0];
    if (const char* value = row[CSS::FONT_STYLE]) {
        if (isItalic(value))
            flags |= 1;
        else
            flags &= ~1;
    }
    // Clearing the field first keeps old and new weights from mixing: flags 0x401 with code 7
    // become 0x701, still italic.
    if (const char* value = row[CSS::FONT_WEIGHT])
        flags = (flags & ~0xF00) | (weightCode(value) << 8);
    if (const char* value = row[CSS::FONT_STRETCH])
        flags = (flags & ~0xF0) | (stretchCode(value) << 4);
    if (const char* value = row[CSS::FONT_SIZE]) {
        CSSValue parsed;
        parsed.parse(value, 1);
        // A declared size that parses to level 0 gives 0 and does not keep the former size.
        size = parsed.level != 0 ? parsed.pixels : 0;
    }
    if (const char* value = row[CSS::FONT_FAMILY])
        family = toLower(value);
    // The mask 0xE drops all three former decoration lines, so a new declaration replaces them and
    // does not add to them.
    if (const char* value = row[CSS::TEXT_DECORATION])
        flags = (flags & ~0xE) | decorationBits(value);
    if (const char* value = row[CSS::LINE_HEIGHT])
        parseLineHeight(value, line_height);
    if (const char* value = row[CSS::TEXT_OVERFLOW])
        setEllipsis(flags, std::strcmp(value, "ellipsis") == 0);
}

} // namespace qorhtml
