#pragma once

#include <string>

struct ifaddrs;

// The address screen of the terminal program: the unit's IP addresses other than the loopback
// ones, under a heading the platform may leave out, shown in region 0 of display 0.
namespace qorterminal {

// The heading above the addresses.
constexpr const char* kProductiveHeading = "Productive unit!<br>";

// True when the platform asks for the heading to be left out: item 52 above 7, else item 92 not
// 0. A platform call that fails never leaves it out.
bool suppressProductiveHeading();

// Shows the text as a dialog in region 0 of display 0 and returns when the display answered it
// (its result), or with -14 when the display cannot be reached, -21 when there is no display 0.
int showOnDisplay(const std::string& text);

// The text of one look at the interfaces: the heading, "IP address:", then "<br>" and the numeric
// form of every IPv4 and IPv6 address in the list's order, except exactly "127.0.0.1" and "::1".
struct AddressText {
    std::string text;
    bool found = false; // an address was listed
};
AddressText addressText(const std::string& heading, const ifaddrs* list);

// Looks at the interfaces and shows what it found once a second until a look found an address,
// then returns 0; shows "Cannot determine address." and returns 1 when the interface list cannot
// be read.
int runAddressScreen();

} // namespace qorterminal
