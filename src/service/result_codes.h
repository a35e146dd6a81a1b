#pragma once

namespace qorgui {

// Results of the service's calls and of a display's replies; integer codes of the system.
constexpr int kResultBadValue = -6;       // empty name, bad size or count, template not loaded
constexpr int kResultNotPermitted = -7;   // page outside the permitted directory
constexpr int kResultNoIni = -9;          // no gui.ini, section empty, no usable line
constexpr int kResultNoImage = -10;       // an "html2png" reply without an image
constexpr int kResultNoTransaction = -12; // no such transaction, or its result goes to its callback
constexpr int kResultTimedOut = -13;      // not done when the wait's time was up
constexpr int kResultNotSent = -14;       // no link to the display, or the link ended
constexpr int kResultNoNumber = -15;      // a reply without a numeric result
constexpr int kResultScriptError = -16;   // script error, or an exit text of no known kind
constexpr int kResultNotFound = -17;      // page or template file not readable
constexpr int kResultBadDisplay = -21;    // display number out of range
constexpr int kReplyLoad = -200;          // the dialog asks for the page in "url"
constexpr int kReplyUpdate = -303;        // values updated, the dialog stays open
constexpr int kReplyIgnore = -304;        // changes nothing, the request stays open

} // namespace qorgui
