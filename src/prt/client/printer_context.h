#pragma once

#include "common/catalog.h"

#include <functional>
#include <string>

namespace qorprt {

// The printer settings of the terminal build: one process-wide context, and optionally a private
// copy per thread (see prtThreadProperties). The current context is the thread's copy when it has
// one, else the process-wide one.
struct PrinterContext {
    std::string resourceDir;          // print templates, prt.ini, catalogs; string property 0
    std::string iniPath;              // prt.ini; string property 4
    std::string urlPrefix;            // put in front of every print URL; string property 1
    std::string defaultFont;          // "default_font"; string property 2
    int defaultFontSize = 24;         // "default_font_size"; int property 5
    std::string css;                  // style-sheet path, "css"; string property 3
    std::string appdir;               // "appdir"; string property 5
    std::string device;               // "device"; string property 6
    int contrast = 128;               // "contrast"; int property 4
    int mode = 0;                     // "mode"; int property 6
    qorhtml::Catalog textCatalog;     // for the template keywords; nothing here loads it
    std::string templateErrors;       // error text of the last template run
    std::string language;             // set by the language hook
    qorhtml::Catalog languageCatalog; // loaded by the language hook, released after every run
};

// The library's version text, "$VER libqorprt 2.20.1 <date> <time>".
const char* prtVersionText();

// Runs the start-up of the printer library once per process (later calls return at once, and
// concurrent first calls wait for it): the banner, the resource directory, prt.ini.
void runStartup();
// Forgets the start-up and the process-wide settings, as a process starts: the next call runs the
// start-up again. For tests, which give each case a process's state; threads' own copies stay.
void forgetStartup();

// A copy of the calling thread's current context.
PrinterContext currentContext();
// Lets `read` look at the calling thread's current context; the process-wide one under its lock.
void readContext(const std::function<void(const PrinterContext&)>& read);
// Changes the calling thread's current context; the process-wide one under its lock.
void changeContext(const std::function<void(PrinterContext&)>& change);

} // namespace qorprt
