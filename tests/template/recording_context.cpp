/*
 * Provides a context whose hooks do no real work: each appends its name to a HookRecord and gives
 * a fixed answer or one taken from the record. A test can then check which hooks were called and
 * in what order.
 */
#include "recording_context.h"

namespace qortest {

namespace {

using Values = std::map<std::string, std::string>;

HookRecord& rec(void* user)
{
    // Valid because recordingContext passes the record's address as the user pointer.
    return *static_cast<HookRecord*>(user);
}

int setLanguage(void* user, const std::string&)
{
    rec(user).calls.push_back("setLanguage");
    return 0;
}
std::string getLanguage(void* user)
{
    rec(user).calls.push_back("getLanguage");
    return "en";
}
// Hands back the default, as if no translation existed.
std::string getText(void* user, const std::string&, const std::string& defaultText)
{
    rec(user).calls.push_back("getText");
    return defaultText;
}
std::string getAppDir(void* user)
{
    rec(user).calls.push_back("getAppDir");
    return std::string();
}
int printHTML(void* user, const std::string&, const Values&, bool)
{
    rec(user).calls.push_back("printHTML");
    return 0;
}
int printURL(void* user, const std::string&, const Values&, bool)
{
    rec(user).calls.push_back("printURL");
    return 0;
}
// Gives the same value for any property name and writes through the pointer unchecked.
int getPrinterProperty(void* user, const char*, int* value)
{
    rec(user).calls.push_back("getPrinterProperty");
    *value = 384;
    return 0;
}
bool isAppMode(void* user)
{
    rec(user).calls.push_back("isAppMode");
    // Read at the time of the call, so a test may change the record after building the context.
    return rec(user).appMode;
}
// Leaves the output string as it was.
int getHTML(void* user, const std::string&, const Values&, std::string&)
{
    rec(user).calls.push_back("getHTML");
    return 0;
}
int getHTMLURL(void* user, const std::string&, const Values&, std::string&)
{
    rec(user).calls.push_back("getHTMLURL");
    return 0;
}
std::string getModuleDir(void* user)
{
    rec(user).calls.push_back("getModuleDir");
    return std::string();
}
std::string getConfigDir(void* user)
{
    rec(user).calls.push_back("getConfigDir");
    return rec(user).configDir;
}

} // namespace

qorhtml::ExtContext recordingContext(int version, HookRecord& record)
{
    // Filled by position, so the order must follow ExtContext's fields. The context keeps only a
    // pointer: the record must outlive it.
    return qorhtml::ExtContext{version,   &record,    setLanguage,  getLanguage,        getText,
                               getAppDir, printHTML,  printURL,     getPrinterProperty, isAppMode,
                               getHTML,   getHTMLURL, getModuleDir, getConfigDir};
}

} // namespace qortest
