#pragma once

#include "template/ext_context.h"

#include <string>

namespace qorprt {

// The hook table of every template run of the print library (version 4): language, texts,
// application, module and configuration directories; no printing, printer properties, application
// mode or HTML rendering. The user pointer is the run's directory text (a const std::string*):
// the receipt's base directory, or the resource directory for a text.
qorhtml::ExtContext printHookTable(const std::string* directory);

// A code of two letters a-z becomes the language, with its catalog <resource dir>/<code>.ctlg
// (0, or -1 when it cannot be loaded); any other code drops language and catalog (0).
int setLanguageHook(void* user, const std::string& code);
// The language code.
std::string getLanguageHook(void* user);
// The language catalog's text of key, else the default.
std::string getTextHook(void* user, const std::string& key, const std::string& defaultText);
// The application directory.
std::string getAppDirHook(void* user);
// "../modules" beside the resource directory.
std::string getModuleDirHook(void* user);
// The run's directory text ("" without one).
std::string getConfigDirHook(void* user);

} // namespace qorprt
