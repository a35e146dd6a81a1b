#pragma once

#include "common/style/css_value.h"

namespace qorhtml {

// Keyword codes shared by the root font, FontStyle::parse and the style application.
// All tests are exact, case-sensitive comparisons of the whole value text.

// "italic" or "oblique".
bool isItalic(const char* value);
// font-weight code (weight / 100): "100" 1, "200"/"lighter" 2, ... "700"/"bold" 7, "800"/"bolder" 8, "900" 9;
// any other value 0.
int weightCode(const char* value);
// font-stretch code 1-9 (5 is never produced); any other value 0.
int stretchCode(const char* value);
// text-decoration bits: "underline" 2, "line-through" 4, "overline" 8; any other value 0.
int decorationBits(const char* value);
// line-height: "normal" and "initial" leave `line_height` as it was; a bare number N becomes N x 100 percent.
void parseLineHeight(const char* value, CSSValue& line_height);
// Sets or clears bit 31 (text-overflow ellipsis) of a font's flags.
void setEllipsis(int& flags, bool on);
// vertical-align and valign: "top" 1, "middle" 2, "bottom" 3; any other value 0.
int valignCode(const char* value);
// atoi of the text, saturating at the int range instead of overflowing.
int atoiClamped(const char* text);

}  // namespace qorhtml
