#pragma once

namespace qorgui {

struct UIRegion;

// Divides a display into regions ("atomic_layout" with the old regions when oldRegions is given,
// else "layout") and waits for the reply: its result; -21 for a display out of range, -6 for a
// negative count, -14 when not sent.
int uiLayout(int display, const UIRegion* regions, int count, const UIRegion* oldRegions, int oldCount);
// The layout of display 0, without old regions.
int uiLayout(const UIRegion* regions, int count);

// Requests the layout written in a section of gui.ini (resource directory, else default
// directory), one region per line "id=left top right bottom [flags]": 0 once requested, whatever
// the reply; -21 for a display out of range; -9 without gui.ini, with an empty section or without
// a usable line.
int uiLayoutFromIni(int display, const char* section);

} // namespace qorgui
