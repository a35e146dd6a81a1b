/*
 * Numbers the settings and results that UIProperties' calls exchange as plain integers. The three
 * id groups occupy separate ranges, so an id alone tells which call it belongs to: below 1000 for
 * integer settings, from 1000 for terminal facts that can only be read, from 2000 for strings.
 * Results are 0 for success and negative for failure, which keeps them apart from the ids.
 */
#pragma once

namespace qorgui {

// Integer properties (setInt, getInt); integer codes of the system.
constexpr int UI_PROP_TIMEOUT = 0;
constexpr int UI_PROP_PASSWORD_CHAR = 1;
constexpr int UI_PROP_DEFAULT_FONT_SIZE = 2;
// A bool behind an integer id: getInt reports it as 0 or 1, and requests carry it as that number
// even when it is off.
constexpr int UI_PROP_PIN_AUTO_ENTER = 3;
constexpr int UI_PROP_PIN_CLEAR_ALL = 4;
constexpr int UI_PROP_PIN_BYPASS_KEY = 5;
constexpr int UI_PROP_PIN_ALGORITHM = 6;
constexpr int UI_PROP_PIN_INTERCHAR_TIMEOUT = 7;
constexpr int UI_PROP_PWD_SHOW_CHAR = 8;
// Goes out with layout requests, not among the members that "form" and "html2png" share.
constexpr int UI_PROP_KEEP_DISPLAY = 9;
constexpr int UI_PROP_UPDATE_EVENTS = 10;
constexpr int UI_PROP_CIRCULAR_MENU = 11;
constexpr int UI_PROP_TOUCH_ACTION_BEEP = 12;
constexpr int UI_PROP_STATISTICS = 13;
constexpr int UI_PROP_RESTRICTED = 14;
constexpr int UI_PROP_APP_MODE = 15;
// Set and read as a number, but sent as hexadecimal text: 96 travels as "60".
constexpr int UI_PROP_SCROLL_COLOR = 16;
constexpr int UI_PROP_INPUT_ERROR_BEEP = 17;
constexpr int UI_PROP_ZOOM_MAX = 18;
constexpr int UI_PROP_SCROLL_DISPLAY = 19;

// Terminal information, answered by getInt from the terminal's "info" reply.
constexpr int UI_DEVICE_WIDTH = 1000;
constexpr int UI_DEVICE_HEIGHT = 1001;
constexpr int UI_DEVICE_DEPTH = 1002;
constexpr int UI_DEVICE_TOUCH = 1003;
constexpr int UI_DEVICE_1004 = 1004;
constexpr int UI_DEVICE_AUDIO = 1005;
constexpr int UI_DEVICE_VIDEO = 1006;
constexpr int UI_DEVICE_1007 = 1007;
constexpr int UI_DEVICE_COLOR = 1008;
constexpr int UI_DEVICE_1009 = 1009;
constexpr int UI_DEVICE_NAVIGATOR = 1010;

// String properties (setString).
constexpr int UI_PROP_DECIMAL_SEPARATOR = 2000;
constexpr int UI_PROP_THOUSANDS_SEPARATOR = 2001;
constexpr int UI_PROP_DEFAULT_FONT = 2002;
constexpr int UI_PROP_RESOURCE_PATH = 2003;
constexpr int UI_PROP_FILE_PREFIX = 2004;
constexpr int UI_PROP_KEYMAP = 2005;
constexpr int UI_PROP_CSS = 2006;
constexpr int UI_PROP_DEFAULT_PATH = 2007;
constexpr int UI_PROP_GUI_EXTENSIONS = 2008;
constexpr int UI_PROP_HEADER_FIELDS = 2009;
constexpr int UI_PROP_RESTRICT2DIR = 2010;
constexpr int UI_PROP_CATALOG = 2011;
constexpr int UI_PROP_APPDIR = 2012;
constexpr int UI_PROP_PRINT_DIR = 2013;
constexpr int UI_PROP_PRINT_CSS = 2014;

// Results of the property calls.
constexpr int kPropertyOk = 0;
constexpr int kPropertyUnknownId = -4;
constexpr int kPropertyBadValue = -6;
constexpr int kPropertyNoCatalog = -17;
constexpr int kPropertyBadDisplay = -21;

} // namespace qorgui
