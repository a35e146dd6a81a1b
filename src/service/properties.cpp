/*
 * Holds the settings of one display and maps numeric ids to them through tables, whose rows carry
 * a rule for checking or changing the value. setInt, setString and getInt find the row by its id
 * and follow its rule; terminal information ids have no field and are mostly answered by a query
 * to the display. The constructor fills in the two search directories, on which setLanguage and
 * findFile depend, looking in the resource directory before the default one. The setters reset
 * requestMembers_ before they touch a field, and a new setter has to do the same.
 */
#include "service/properties.h"

#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/catalog.h"
#include "common/fs/path.h"
#include "ipc/json.h"
#include "service/property_ids.h"
#include "service/resource_dirs.h"
#include "service/transport.h"

#include <mutex>
#include <vector>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/properties";

// How an integer property takes its value.
enum class IntRule { kVerbatim, kBool, kZoomMax, kScrollDisplay };

// setInt chooses the field by the rule and getInt by the pointer that is set, so a kBool row must
// set boolField and any other row intField.
struct IntProperty {
    int id;
    int UIProperties::*intField; // one of the two fields is set
    bool UIProperties::*boolField;
    IntRule rule;
};

// Ids 0-19, at the index of their id.
constexpr IntProperty kIntProperties[] = {
    {UI_PROP_TIMEOUT, &UIProperties::timeout, nullptr, IntRule::kVerbatim},
    {UI_PROP_PASSWORD_CHAR, &UIProperties::password_char, nullptr, IntRule::kVerbatim},
    {UI_PROP_DEFAULT_FONT_SIZE, &UIProperties::default_font_size, nullptr, IntRule::kVerbatim},
    {UI_PROP_PIN_AUTO_ENTER, nullptr, &UIProperties::pin_auto_enter, IntRule::kBool},
    {UI_PROP_PIN_CLEAR_ALL, nullptr, &UIProperties::pin_clear_all, IntRule::kBool},
    {UI_PROP_PIN_BYPASS_KEY, &UIProperties::pin_bypass_key, nullptr, IntRule::kVerbatim},
    {UI_PROP_PIN_ALGORITHM, &UIProperties::pin_algorithm, nullptr, IntRule::kVerbatim},
    {UI_PROP_PIN_INTERCHAR_TIMEOUT, &UIProperties::pin_interchar_timeout, nullptr, IntRule::kVerbatim},
    {UI_PROP_PWD_SHOW_CHAR, &UIProperties::pwd_show_char, nullptr, IntRule::kVerbatim},
    {UI_PROP_KEEP_DISPLAY, nullptr, &UIProperties::keep_display, IntRule::kBool},
    {UI_PROP_UPDATE_EVENTS, nullptr, &UIProperties::update_events, IntRule::kBool},
    {UI_PROP_CIRCULAR_MENU, nullptr, &UIProperties::circular_menu, IntRule::kBool},
    {UI_PROP_TOUCH_ACTION_BEEP, nullptr, &UIProperties::touch_action_beep, IntRule::kBool},
    {UI_PROP_STATISTICS, nullptr, &UIProperties::statistics, IntRule::kBool},
    {UI_PROP_RESTRICTED, nullptr, &UIProperties::restricted, IntRule::kBool},
    {UI_PROP_APP_MODE, nullptr, &UIProperties::app_mode, IntRule::kBool},
    {UI_PROP_SCROLL_COLOR, &UIProperties::scroll_color, nullptr, IntRule::kVerbatim},
    {UI_PROP_INPUT_ERROR_BEEP, nullptr, &UIProperties::input_error_beep, IntRule::kBool},
    {UI_PROP_ZOOM_MAX, &UIProperties::zoom_max, nullptr, IntRule::kZoomMax},
    {UI_PROP_SCROLL_DISPLAY, &UIProperties::scroll_display, nullptr, IntRule::kScrollDisplay},
};

// How a string property takes its value.
enum class StringRule { kVerbatim, kWorkingDirectory, kStyleSheet, kDirectory, kLanguage };

// setString writes through field for all rules except kLanguage, where setLanguage does the
// writing.
struct StringProperty {
    int id;
    std::string UIProperties::*field;
    StringRule rule;
};

// The id at index 0, so id 2003 is found in row 3.
constexpr int kFirstStringId = UI_PROP_DECIMAL_SEPARATOR;

// Ids 2000-2014, at the index of their id less 2000.
constexpr StringProperty kStringProperties[] = {
    {UI_PROP_DECIMAL_SEPARATOR, &UIProperties::decimal_separator, StringRule::kVerbatim},
    {UI_PROP_THOUSANDS_SEPARATOR, &UIProperties::thousands_separator, StringRule::kVerbatim},
    {UI_PROP_DEFAULT_FONT, &UIProperties::default_font, StringRule::kVerbatim},
    {UI_PROP_RESOURCE_PATH, &UIProperties::resource_path, StringRule::kWorkingDirectory},
    {UI_PROP_FILE_PREFIX, &UIProperties::file_prefix, StringRule::kVerbatim},
    {UI_PROP_KEYMAP, &UIProperties::keymap, StringRule::kVerbatim},
    {UI_PROP_CSS, &UIProperties::css, StringRule::kStyleSheet},
    {UI_PROP_DEFAULT_PATH, &UIProperties::default_path, StringRule::kWorkingDirectory},
    {UI_PROP_GUI_EXTENSIONS, &UIProperties::gui_extensions, StringRule::kVerbatim},
    {UI_PROP_HEADER_FIELDS, &UIProperties::header_fields, StringRule::kVerbatim},
    {UI_PROP_RESTRICT2DIR, &UIProperties::restrict2dir, StringRule::kDirectory},
    {UI_PROP_CATALOG, &UIProperties::language, StringRule::kLanguage},
    {UI_PROP_APPDIR, &UIProperties::appdir, StringRule::kVerbatim},
    {UI_PROP_PRINT_DIR, &UIProperties::print_dir, StringRule::kVerbatim},
    {UI_PROP_PRINT_CSS, &UIProperties::print_css, StringRule::kVerbatim},
};

// How a terminal information id reads the "info" reply.
enum class InfoRule { kMember, kDisplayMember, kAlwaysOne, kUnsupported, kColour };

struct InfoProperty {
    int id;
    InfoRule rule;
    // The JSON member to read; null for the two rules that are answered without a query.
    const char* member;
};

constexpr int kFirstInfoId = UI_DEVICE_WIDTH;

// Ids 1000-1010, at the index of their id less 1000.
constexpr InfoProperty kInfoProperties[] = {
    {UI_DEVICE_WIDTH, InfoRule::kDisplayMember, "width"},
    {UI_DEVICE_HEIGHT, InfoRule::kDisplayMember, "height"},
    {UI_DEVICE_DEPTH, InfoRule::kDisplayMember, "depth"},
    {UI_DEVICE_TOUCH, InfoRule::kDisplayMember, "touch"},
    {UI_DEVICE_1004, InfoRule::kAlwaysOne, nullptr},
    {UI_DEVICE_AUDIO, InfoRule::kMember, "audio"},
    {UI_DEVICE_VIDEO, InfoRule::kMember, "video"},
    {UI_DEVICE_1007, InfoRule::kDisplayMember, "touch"},
    {UI_DEVICE_COLOR, InfoRule::kColour, "depth"},
    {UI_DEVICE_1009, InfoRule::kUnsupported, nullptr},
    {UI_DEVICE_NAVIGATOR, InfoRule::kMember, "navigator"},
};

// Runs at compile time. entry() goes straight to an index without comparing ids, so row i must
// hold the id first + i, or a setter would write the wrong field.
template <typename Table, size_t N> constexpr bool idsInOrder(const Table (&table)[N], int first)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i].id != first + int(i))
            return false;
    return true;
}
// The row counts are tied to the last id of each range, so a missing or surplus row stops the
// build.
static_assert(sizeof kIntProperties / sizeof kIntProperties[0] == UI_PROP_SCROLL_DISPLAY + 1);
static_assert(sizeof kStringProperties / sizeof kStringProperties[0] ==
              UI_PROP_PRINT_CSS - kFirstStringId + 1);
static_assert(sizeof kInfoProperties / sizeof kInfoProperties[0] == UI_DEVICE_NAVIGATOR - kFirstInfoId + 1);
static_assert(idsInOrder(kIntProperties, 0) && idsInOrder(kStringProperties, kFirstStringId) &&
              idsInOrder(kInfoProperties, kFirstInfoId));

// The row of an id, or null outside the table. Testing the lower bound first keeps the difference
// from going negative: with first 2000 and 15 rows, id 2014 gives index 14 and id 2015 gives null.
template <typename Table, size_t N> const Table* entry(const Table (&table)[N], int first, int id)
{
    if (id < first || id - first >= int(N))
        return nullptr;
    return &table[id - first];
}

// The directory separator of this build.
constexpr char kSeparator = '/';

// GUI_REGION split at white space, read once by the first construction: word N is display N's
// initial region path.
const std::vector<std::string>& regionWords()
{
    static std::once_flag once;
    static std::vector<std::string>* words = nullptr;
    // Displays may be constructed in several threads: one of them fills the list while the others
    // wait, and afterwards it is only read.
    std::call_once(once, [] {
        std::string text;
        qorhtml::getEnv("GUI_REGION", text);
        // Allocated and kept until the process ends, so no static destructor can take the list
        // away from a thread still running at exit.
        words = new std::vector<std::string>;
        qorhtml::splitWords(*words, text);
    });
    return *words;
}

} // namespace

UIProperties::UIProperties(int display)
{
    const std::string base = resourceBase();
    default_path = qorhtml::joinPath(base, "default");
    resource_path = resourceSubdir(display, base);
    // the lookups then find their files in the default directory only
    if (!isDirectory(resource_path))
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogWarning, "Resource directory does not exist: %s\n",
                        resource_path.c_str());
    // Runs after the directory defaults are set, so they cannot overwrite what it reads, while a
    // region word below replaces any earlier region_path.
    readIni();
    const std::vector<std::string>& words = regionWords();
    // With "a b" in GUI_REGION display 1 gets "b" and display 2 keeps its region_path. The sign is
    // tested first, since the cast would turn a negative display into a huge index.
    if (display >= 0 && size_t(display) < words.size())
        region_path = words[size_t(display)];
}

int UIProperties::setInt(int id, int value)
{
    // Done before the id is looked up, so a refused call resets it as well.
    requestMembers_.reset();
    const IntProperty* property = entry(kIntProperties, 0, id);
    if (!property)
        return kPropertyUnknownId;
    switch (property->rule) {
    case IntRule::kBool:
        // Any nonzero value means true, and getInt later returns 1 rather than the number given
        // here.
        this->*property->boolField = value != 0;
        return kPropertyOk;
    case IntRule::kZoomMax:
        // A refused value leaves the old one in place: 99 fails, 100 is the smallest accepted.
        if (value < 100)
            return kPropertyBadValue;
        break;
    case IntRule::kScrollDisplay:
        // Small positive values are raised and the rest is stored as given: 50 becomes 100, while
        // 0 and negative values stay.
        if (value >= 1 && value <= 99)
            value = 100;
        break;
    case IntRule::kVerbatim:
        break;
    }
    this->*property->intField = value;
    return kPropertyOk;
}

int UIProperties::setString(int id, const std::string& value)
{
    requestMembers_.reset();
    const StringProperty* property = entry(kStringProperties, kFirstStringId, id);
    if (!property)
        return kPropertyUnknownId;
    std::string& field = this->*property->field;
    switch (property->rule) {
    case StringRule::kVerbatim:
        field = value;
        return kPropertyOk;
    case StringRule::kWorkingDirectory:
        // Resolved against the working directory of this moment, so a later change of directory
        // does not move it: "res" set in "/home/app" becomes "/home/app/res".
        field = qorhtml::joinPath(qorhtml::currentDir(), value);
        return kPropertyOk;
    case StringRule::kDirectory:
        field = value;
        // permittedPath compares leading bytes and needs the closing separator to stop at a whole
        // name. An empty value stays empty, because it means no restriction.
        if (!field.empty() && field.back() != kSeparator)
            field += kSeparator;
        return kPropertyOk;
    case StringRule::kLanguage:
        return setLanguage(value);
    case StringRule::kStyleSheet: {
        // An empty value removes the style sheet, and an absolute path is stored without testing
        // that the file exists.
        if (value.empty() || qorhtml::isAbsolutePath(value)) {
            field = value;
            return kPropertyOk;
        }
        // A relative name is resolved now, so a resource path set later does not change the sheet
        // already chosen. When neither directory has the file, the old sheet stays.
        std::string found = findFile(value);
        if (found.empty())
            return kPropertyBadValue;
        field = std::move(found);
        return kPropertyOk;
    }
    }
    // The cases above all return, so this is reached only by a rule value outside the enum.
    return kPropertyUnknownId;
}

int UIProperties::getInt(int display, int id, int& value) const
{
    // Settings come from the fields, and display plays no part for them. String ids are in neither
    // table read here and end as unknown.
    if (const IntProperty* property = entry(kIntProperties, 0, id)) {
        value = property->boolField ? int(this->*property->boolField) : this->*property->intField;
        return kPropertyOk;
    }
    const InfoProperty* info = entry(kInfoProperties, kFirstInfoId, id);
    if (!info)
        return kPropertyUnknownId;
    if (info->rule == InfoRule::kAlwaysOne) {
        value = 1;
        return kPropertyOk;
    }
    if (info->rule == InfoRule::kUnsupported) {
        value = qorhtml::getUnsupportedInt();
        return kPropertyOk;
    }
    // asked afresh every time; the query's own result does not matter: missing members read 0
    qoripc::JSObject reply;
    uiGetTerminalInfo(display, reply);
    // Reading through a const reference keeps the lookups from adding missing members to the
    // reply.
    const qoripc::JSObject& answer = reply;
    const qoripc::JSObject& member =
        info->rule == InfoRule::kMember ? answer(info->member) : answer("display")(info->member);
    // Colour means a depth above 8 bits: 8 gives 0 and 16 gives 1.
    value = info->rule == InfoRule::kColour ? int(member.getInt() > 8) : member.getInt();
    return kPropertyOk;
}

int UIProperties::setLanguage(const std::string& code)
{
    requestMembers_.reset();
    // A code that is no language code is not an error: it counts as the empty code, which releases
    // the catalog and returns kPropertyOk.
    language = qorhtml::isLanguageCode(code) ? code : std::string();
    if (language.empty()) {
        catalog.release();
        return kPropertyOk;
    }
    const std::string file = language + ".ctlg";
    // The default directory is tried only when the first load fails, so for "de" a "de.ctlg" in
    // the resource directory takes precedence.
    if (catalog.load(qorhtml::joinPath(resource_path, file)) ||
        catalog.load(qorhtml::joinPath(default_path, file)))
        return kPropertyOk;
    // language keeps the new code although no catalog was loaded for it.
    return kPropertyNoCatalog;
}

std::string UIProperties::findFile(const std::string& name) const
{
    // A file in the resource directory hides one of the same name in the default directory.
    std::string path = qorhtml::joinPath(resource_path, name);
    if (pathExists(path))
        return path;
    path = qorhtml::joinPath(default_path, name);
    if (pathExists(path))
        return path;
    // Empty stands for "in neither directory"; setString turns it into kPropertyBadValue.
    return std::string();
}

} // namespace qorgui
