#pragma once

#include <memory>
#include <string>

namespace qorgui {

class UIProperties;

// Every display's current properties, published behind shared pointers and changed only by
// copy-on-write: a holder of a pointer keeps a consistent snapshot. A thread may take private copies
// instead (uiThreadProperties). Display numbers out of range stand for display 0 here.

// The calling thread's current properties of a display, constructing them on first use.
std::shared_ptr<UIProperties> getProperties(int display);
// Publishes new properties for a display (in the thread's private copies when it has them).
void setProperties(int display, const std::shared_ptr<UIProperties>& properties);
// Publishes replacement only while the display still holds expected; true when it did.
bool publishIfCurrent(int display, const std::shared_ptr<UIProperties>& expected,
                      const std::shared_ptr<UIProperties>& replacement);

// Copy-on-write setters: the property set on a copy, published when the set succeeded; its result.
int uiSetPropertyInt(int display, int id, int value);
int uiSetPropertyString(int display, int id, const std::string& value);
// Public setters. The first two work on display 0; the last gives -21 for a display out of range.
// A null value counts as "".
int uiSetPropertyInt(int id, int value);
int uiSetPropertyString(int id, const char* value);
int uiSetPropertyString(int display, int id, const char* value);

// Reads gui.ini again over a copy of a display's properties and publishes it: what the file leaves
// out keeps its value, setters' values included. The directories stay as they were chosen.
void uiReadConfig(int display);

// Region path operations, each a copy-on-write change of the display's region path.
void uiSetRegionPath(int display, const std::string& path);
// Appends "/<id>" ("<id>" on an empty path).
void uiPushRegion(int display, int regionId);
// Drops the last component; false when the path was already empty.
bool uiPopRegion(int display);

// Gives the calling thread private copies of every display's properties (true) or drops them
// (false). Its changes then stay its own, and it no longer sees those of others.
void uiThreadProperties(bool own);

} // namespace qorgui
