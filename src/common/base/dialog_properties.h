#pragma once

// The dialog widget's properties (qorgui::HtmlWidget::set_property and its readers): every id of
// its integer and string tables, each once, with what it reads as while unset. The ids are the
// widget's own numbering, not the GUI service's (service/property_ids.h). Header only and low in
// the tree, so that every reader and writer names them from here: the widget and its element
// adapters, the PIN field's settings, the viewer's region records and dialogs, dialogshot.
namespace qorgui::dialog_property {

// An integer property: its id and the value an unset id reads as.
struct Int {
    int id;
    int unset;
};

// A string property: its id and the text an unset id reads as.
struct String {
    int id;
    const char* unset;
};

constexpr Int kPasswordChar{0, 42};      // password character of password inputs and PIN entry ('*')
constexpr Int kPinAutoEnter{1, 0};       // PIN auto enter (bool)
constexpr Int kPinClearAll{2, 0};        // PIN clear all (bool)
constexpr Int kPinBypassKey{3, 0};       // PIN bypass key
constexpr Int kPinAlgorithm{4, 10};      // PIN algorithm
constexpr Int kPinInactivityDelay{5, 0}; // ms, handed to set_inactivity_delay on PIN key presses
constexpr Int kPasswordRevealMs{6, 0};   // ms a password input shows the last typed character
constexpr Int kMenuWrap{7, 0};           // menus wrap around (bool)
// Touch beep (bool): a beep when a pointer press fires an action or presses a text input.
constexpr Int kTouchBeep{8, 0};
// Digit-run limit of text inputs and buttons: any value but 0 switches it on.
constexpr Int kDigitLimit{9, 0};
// Scroll indicator colour (RGBA); unset: white (0xFFFFFFFF, the int of the same bits).
constexpr Int kScrollIndicatorColor{10, -1};
// Scroll indicator display time in ms: hidden that long after the last scroll; 0: never shown;
// negative, and unset: no time limit.
constexpr Int kScrollIndicatorTime{11, -1};
constexpr Int kInputErrorBeep{12, 0}; // a beep when a text or PIN input rejects a key (bool)

// What the widget's constructor stores in the two scroll indicator properties.
constexpr int kScrollIndicatorColorAtStart = 96;
constexpr int kScrollIndicatorTimeAtStart = 1000;

constexpr String kDecimalSeparator{2000, "."};    // of number inputs
constexpr String kThousandsSeparator{2001, ""};   // of number inputs
constexpr String kKeyMap{2002, ""};               // key map text of text inputs
constexpr String kRestrictedDirectory{2003, ""};  // relative references must resolve inside it ("": anywhere)
constexpr String kApplicationDirectory{2004, ""}; // the directory of "$APPDIR/" references

// Each table's ids run from its first to its last without a gap.
constexpr int kFirstIntId = kPasswordChar.id;
constexpr int kLastIntId = kInputErrorBeep.id;
constexpr int kFirstStringId = kDecimalSeparator.id;
constexpr int kLastStringId = kApplicationDirectory.id;

} // namespace qorgui::dialog_property
