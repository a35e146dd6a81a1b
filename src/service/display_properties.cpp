/*
 * Keeps one current properties object per display in a table shared by all threads, unless a
 * thread has taken private copies, which then serve its reads and writes instead. Setters never
 * touch a published object: they copy it, change the copy and publish that by swapping the slot's
 * pointer. Readers can therefore go on using a pointer without a lock. The table's mutex covers
 * only the slots, and objects are built on first request.
 */
#include "service/display_properties.h"

#include "common/base/log.h"
#include "service/format_string.h"
#include "service/library_banner.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "service/test_seams.h"
#include "service/transport.h"

#include <mutex>
#include <vector>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/display_properties";

using Slots = std::vector<std::shared_ptr<UIProperties>>;

// The published properties, one slot per display. Never destroyed: the worker and detached threads
// may still read them while the process exits.
struct PropertyTable {
    // Guards the slots vector and the pointers in it, not the objects they point to.
    std::mutex lock;
    Slots slots;
};

PropertyTable& propertyTable()
{
    static PropertyTable* const table = new PropertyTable;
    return *table;
}

// The calling thread's private copies, when it took them; released when the thread ends.
thread_local std::unique_ptr<Slots> tPrivateCopies;

std::once_flag gStartupOnce;

// Once per process, before the first use of the properties: the library's start-up line.
void propertiesInit()
{
    std::call_once(gStartupOnce, [] {
        qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "**** Startup: %s ****\n", libraryBanner());
    });
}

// With two displays, 1 stays 1, while -1 and 2 both become 0.
int validDisplay(int display)
{
    return display < 0 || display >= uiDisplayCount() ? 0 : display;
}

// The slot of a display in a set of slots, grown when the display count has grown since.
std::shared_ptr<UIProperties>& slotOf(Slots& slots, int display)
{
    // Growing may move the slots, so a reference returned earlier is invalid afterwards. For the
    // shared table, call this and use its result only under the table's lock. New slots start out
    // null.
    if (size_t(display) >= slots.size())
        slots.resize(size_t(display) + 1);
    return slots[size_t(display)];
}

// Read, copy, change, publish; the change's result (0 publishes, anything else drops the copy).
template <typename Change> int changeCopy(int display, Change change)
{
    // The change works on an object no other thread can reach yet, so nobody sees it half done.
    auto copy = std::make_shared<UIProperties>(*getProperties(display));
    const int result = change(*copy);
    if (result == kPropertyOk)
        setProperties(display, copy);
    return result;
}

} // namespace

std::shared_ptr<UIProperties> getProperties(int display)
{
    display = validDisplay(display);
    propertiesInit();
    // These belong to the calling thread alone, so no lock is needed on this path.
    if (tPrivateCopies)
        return slotOf(*tPrivateCopies, display);
    PropertyTable& table = propertyTable();
    std::lock_guard<std::mutex> lock(table.lock);
    // True on the first call, and again after seams::forgetProperties has emptied the table.
    if (table.slots.empty())
        table.slots.resize(size_t(uiDisplayCount()));
    std::shared_ptr<UIProperties>& slot = slotOf(table.slots, display);
    // built under the lock: every caller sees the display's one object
    if (!slot) {
        qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
        // The table's mutex is held and is not recursive, so the constructor must not call
        // getProperties itself.
        slot = std::make_shared<UIProperties>(display);
    }
    return slot;
}

void setProperties(int display, const std::shared_ptr<UIProperties>& properties)
{
    display = validDisplay(display);
    propertiesInit();
    if (tPrivateCopies) {
        slotOf(*tPrivateCopies, display) = properties;
        return;
    }
    // Must be declared above the lock guard: locals are destroyed in reverse order, so the old
    // object's destructor then runs with the mutex already free.
    std::shared_ptr<UIProperties> previous; // released after the lock
    PropertyTable& table = propertyTable();
    std::lock_guard<std::mutex> lock(table.lock);
    std::shared_ptr<UIProperties>& slot = slotOf(table.slots, display);
    previous = std::move(slot);
    slot = properties;
}

bool publishIfCurrent(int display, const std::shared_ptr<UIProperties>& expected,
                      const std::shared_ptr<UIProperties>& replacement)
{
    display = validDisplay(display);
    propertiesInit();
    if (tPrivateCopies) {
        std::shared_ptr<UIProperties>& slot = slotOf(*tPrivateCopies, display);
        // Compares the pointers, not the contents: an equal copy does not match. A null expected
        // matches a slot that has not been built yet.
        if (slot != expected)
            return false;
        slot = replacement;
        return true;
    }
    std::shared_ptr<UIProperties> previous; // released after the lock
    PropertyTable& table = propertyTable();
    std::lock_guard<std::mutex> lock(table.lock);
    std::shared_ptr<UIProperties>& slot = slotOf(table.slots, display);
    if (slot != expected)
        return false;
    previous = std::move(slot);
    slot = replacement;
    return true;
}

int uiSetPropertyInt(int display, int id, int value)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    return changeCopy(display, [&](UIProperties& p) { return p.setInt(id, value); });
}

int uiSetPropertyString(int display, int id, const std::string& value)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    return changeCopy(display, [&](UIProperties& p) { return p.setString(id, value); });
}

int uiSetPropertyInt(int id, int value)
{
    return uiSetPropertyInt(0, id, value);
}

int uiSetPropertyString(int id, const char* value)
{
    return uiSetPropertyString(0, id, std::string(value ? value : ""));
}

int uiSetPropertyString(int display, int id, const char* value)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    // Has to be checked here, because the overload called below would quietly change display 0
    // instead.
    if (display < 0 || display >= uiDisplayCount())
        return kPropertyBadDisplay;
    // The explicit std::string selects the other overload; passing the plain pointer would make
    // this function call itself without end.
    return uiSetPropertyString(display, id, std::string(value ? value : ""));
}

void uiReadConfig(int display)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    // Published even when gui.ini is not found: readIni then returns early and the copy keeps its
    // settings.
    changeCopy(display, [](UIProperties& p) {
        p.readIni();
        return kPropertyOk;
    });
}

void uiSetRegionPath(int display, const std::string& path)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    changeCopy(display, [&](UIProperties& p) {
        p.region_path = path;
        return kPropertyOk;
    });
}

void uiPushRegion(int display, int regionId)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    const std::string component = formatString("/%d", regionId);
    changeCopy(display, [&](UIProperties& p) {
        // Pushing 3 on an empty path gives "3", and pushing 7 after that gives "3/7".
        p.region_path += p.region_path.empty() ? component.substr(1) : component;
        return kPropertyOk;
    });
}

bool uiPopRegion(int display)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    return changeCopy(display, [](UIProperties& p) {
               if (p.region_path.empty())
                   return kPropertyBadValue; // nothing to pop: nothing published
               const size_t slash = p.region_path.rfind('/');
               // "3/7" is cut at the slash and leaves "3"; "3" has no slash, is erased from 0 and
               // leaves an empty path.
               p.region_path.erase(slash == std::string::npos ? 0 : slash);
               return kPropertyOk;
           }) == kPropertyOk;
}

void uiThreadProperties(bool own)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    propertiesInit();
    if (!own) {
        tPrivateCopies.reset();
        return;
    }
    // A repeated call keeps the existing copies, and with them the changes the thread has made so
    // far.
    if (tPrivateCopies)
        return;
    auto copies = std::make_unique<Slots>();
    const int count = uiDisplayCount();
    // Filled in a local first: as long as tPrivateCopies is null, getProperties still reads the
    // shared table, which is where the copies must come from.
    for (int display = 0; display < count; ++display)
        copies->push_back(std::make_shared<UIProperties>(*getProperties(display)));
    tPrivateCopies = std::move(copies);
}

namespace seams {

void forgetProperties()
{
    // The swap leaves the table empty, so the next getProperties builds new objects. Pointers
    // already handed out stay valid, and private copies are not affected.
    Slots slots; // released after the lock
    PropertyTable& table = propertyTable();
    std::lock_guard<std::mutex> lock(table.lock);
    slots.swap(table.slots);
}

} // namespace seams

} // namespace qorgui
