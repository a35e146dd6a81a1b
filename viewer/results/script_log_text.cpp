/*
 * Formats two kinds of script host calls as text blocks for the console. Both functions depend on
 * their arguments alone and keep no state; texts beyond those a level uses are ignored.
 */
#include "script_log_text.h"

#include <cstdio>

namespace panelscope {

namespace {

// The application log's level names, index = level.
constexpr const char* kLevelNames[] = {"APP_EMERGENCY", "APP_ALERT",  "APP_CRITICAL", "APP_ERROR",
                                       "APP_WARNING",   "APP_NOTICE", "APP_INFO",     "APP_DEBUG"};
constexpr int kLevelCount = static_cast<int>(sizeof(kLevelNames) / sizeof(kLevelNames[0]));
constexpr int kErrorLevel = 3;

// Building or appending to a std::string from a null pointer is undefined, so each pointer goes
// through here first.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

std::string app_log_text(int level, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return std::string();
    std::string out;
    // Level 3 also lies in the range of the next branch, so it has to be tested first.
    if (level == kErrorLevel) {
        out = "Send " + std::string(kLevelNames[level]) + " log:\n   error code: " + texts[0] + "\n";
        if (texts.size() > 1)
            out += "   error name: " + texts[1] + "\n";
        if (texts.size() > 2)
            out += "   message: " + texts[2] + "\n";
    } else if (level >= 0 && level < kLevelCount) {
        out = "Send " + std::string(kLevelNames[level]) + " log:\n   message: " + texts[0] + "\n";
        if (texts.size() > 1)
            out += "   details: " + texts[1] + "\n";
    }
    return out + "\n";
}

std::string notification_text(const char* to, const char* notification, const char* data, unsigned flags)
{
    // "0x", eight digits for a 32-bit value and the terminator need 11 characters.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", flags);
    return "Send notification '" + std::string(orEmpty(notification)) + "' to '" + orEmpty(to) +
           "'\nData: " + orEmpty(data) + "\nFlags: " + hex + "\n";
}

} // namespace panelscope
