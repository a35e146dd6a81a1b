#pragma once

#include "common/css/css_value.h"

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
// vertical-align and valign: "top" 1, "middle" 2, "bottom" 3; any other value (or none) 0.
int valignCode(const char* value);
// text-align and align: "left" 1, "center" 2, "right" 3; any other value (or none) 0.
int alignCode(const char* value);
// Whether a declared value (null when nothing is declared) is exactly `keyword`.
bool isKeyword(const char* value, const char* keyword);
// A length of `px` pixels, as if "<px>px" had been parsed.
CSSValue pixelValue(int px);
// overflow: "hidden" 1, "scroll" 2, "auto" 3, "autogrid" 4, "ticker" 5, "ticker-rl" 6, "ticker-lr" 7,
// "marquee" 8, "marquee-rl" 9, "marquee-lr" 10; the ticker and marquee keywords may be followed by white
// space and more text. Any other value 0.
int overflowCode(const char* value);
// The keyword of a ticker or marquee overflow code (5-10); null for other codes.
const char* overflowKeyword(int code);
// box-sizing: "content-box" 1, "border-box" 2, "initial" 0; any other value (or none) leaves `current`.
int boxSizingCode(const char* value, int current);
// background-repeat: "repeat" 3, "repeat-x" 1, "repeat-y" 2, "no-repeat" 0; any other value (or none)
// leaves `current`.
int repeatCode(const char* value, int current);
// position: "relative" 1, "absolute" 2, "fixed" 3; any other value (or none) leaves `current`.
int positionCode(const char* value, int current);

} // namespace qorhtml
