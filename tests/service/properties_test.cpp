/*
 * Checks how the properties of each display are built, read, changed and published. A first access
 * builds them from the working directory, gui.ini and the terminal's reply; after that each
 * successful set replaces the published object with a changed copy, so a pointer fetched earlier
 * keeps its values. Many tests rely on this and compare pointers to see whether something was
 * published. Tables of cases run in order on the same display, so a row may depend on the rows
 * before it. Private per-thread copies, region paths, questions to the terminal, the thread
 * context and formatString are covered as well.
 */
#include "service/properties.h"

#include "common/fs/path.h"
#include "service/display_properties.h"
#include "service/format_string.h"
#include "service/property_ids.h"
#include "service/recording_transport.h"
#include "service/service_test_support.h"
#include "service/thread_context.h"
#include "support/fresh_process.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <thread>
#include <unistd.h>

using namespace qorgui;
using qortest::RecordingTransport;

namespace {

// Every case starts without properties, from the fixture tree tests/data/gui: the properties take
// their directories from the working directory when first built.
class PropertiesTest : public ::testing::Test {
protected:
    // Runs after the constructors of the derived fixtures, which is how they can choose root_ and
    // displays_ beforehand. The directory is changed before any test body touches the properties.
    void SetUp() override
    {
        qortest::freshService();
        ASSERT_EQ(::chdir(root_.c_str()), 0);
        // Asks for the working directory instead of using root_, so the expected paths are spelled
        // the way the process reports them.
        cwd_ = qorhtml::currentDir();
        transport_ = std::make_shared<RecordingTransport>(displays_);
        setTransport(transport_);
    }
    void TearDown() override { setTransport(nullptr); }

    // Gives the absolute form of a path in the fixture tree, which is how the properties store
    // their directories.
    std::string under(const std::string& relative) const { return cwd_ + "/" + relative; }

    int displays_ = 1;
    std::string root_ = qortest::sourcePath("tests/data/gui"); // the model's directory is www/K480
    std::string cwd_;
    std::shared_ptr<RecordingTransport> transport_;
};

// Reads through the same getInt that callers use. The start value is none of the expected ones, so
// a call that reports success without storing anything is noticed.
int readInt(int id)
{
    int value = -12345;
    EXPECT_EQ(getProperties(0)->getInt(0, id, value), 0) << id;
    return value;
}

// Without a "www" tree nothing but the defaults: the resource directory is the geometry's name.
class PropertiesWithoutFiles : public PropertiesTest {
protected:
    // empty_ is a member of this class and is complete before the constructor's body runs, so its
    // path can already replace the root that SetUp will enter.
    PropertiesWithoutFiles() { root_ = empty_.path(); }
    qortest::TempDir empty_;
};

TEST_F(PropertiesWithoutFiles, DefaultsOfEveryField)
{
    // The position in the table is the property id, from 0 to 19: id 2, the font size, gives 12,
    // and id 16, the scroll colour, gives 0x60, which is 96.
    const int want[] = {-1, 42, 12, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 400, 1000};
    for (int id = 0; id < 20; ++id)
        EXPECT_EQ(readInt(id), want[id]) << id;
    const auto p = getProperties(0);
    EXPECT_EQ(p->decimal_separator, ",");
    EXPECT_EQ(p->thousands_separator, ".");
    EXPECT_EQ(p->default_font, "times");
    EXPECT_EQ(p->gui_extensions, "zangui.js");
    EXPECT_EQ(p->default_path, under("www/default"));
    EXPECT_EQ(p->resource_path, under("www/240x320C15T"));
    // These fields must be empty without any files; in particular no style sheet and no language
    // are assumed.
    for (const std::string* s :
         {&p->keymap, &p->file_prefix, &p->css, &p->language, &p->region_path, &p->header_fields,
          &p->restrict2dir, &p->appdir, &p->print_dir, &p->print_css})
        EXPECT_TRUE(s->empty()) << *s;
    EXPECT_EQ(p->catalog.data(), nullptr);
    EXPECT_EQ(transport_->count(), 1u); // the terminal's "info", for the resource directory
}

// The integer ids and their rules, in order on display 0; each successful set publishes a new object,
// each failing one leaves the published object as it was.
TEST_F(PropertiesTest, IntegerIdsAndTheirRules)
{
    struct Case {
        int id;
        int value;
        int result;
        int readBack; // checked when the id is an integer property
    };
    // On/off properties store 1 for any value other than 0, so 7 and -3 both read back as 1, while
    // plain numbers are kept, negative ones included. A maximum zoom below 100 is refused with -6
    // and leaves the 400. The scroll display raises 1 to 99 to 100 and keeps 0 and -5. Unknown
    // ids, terminal information ids and string ids give -4.
    const Case cases[] = {
        {UI_PROP_TIMEOUT, 30000, 0, 30000},
        {UI_PROP_TIMEOUT, -1, 0, -1},
        {UI_PROP_PASSWORD_CHAR, 35, 0, 35},
        {UI_PROP_DEFAULT_FONT_SIZE, 20, 0, 20},
        {UI_PROP_PIN_AUTO_ENTER, 7, 0, 1},
        {UI_PROP_PIN_CLEAR_ALL, -3, 0, 1},
        {UI_PROP_PIN_CLEAR_ALL, 0, 0, 0},
        {UI_PROP_PIN_BYPASS_KEY, 13, 0, 13},
        {UI_PROP_PIN_ALGORITHM, 3, 0, 3},
        {UI_PROP_PIN_INTERCHAR_TIMEOUT, -2, 0, -2},
        {UI_PROP_PWD_SHOW_CHAR, 1, 0, 1},
        {UI_PROP_KEEP_DISPLAY, 7, 0, 1},
        {UI_PROP_UPDATE_EVENTS, 7, 0, 1},
        {UI_PROP_CIRCULAR_MENU, 7, 0, 1},
        {UI_PROP_TOUCH_ACTION_BEEP, 7, 0, 1},
        {UI_PROP_STATISTICS, 7, 0, 1},
        {UI_PROP_RESTRICTED, 7, 0, 1},
        {UI_PROP_APP_MODE, 7, 0, 1},
        {UI_PROP_SCROLL_COLOR, 255, 0, 255},
        {UI_PROP_INPUT_ERROR_BEEP, 7, 0, 1},
        {UI_PROP_ZOOM_MAX, 99, -6, 400},
        {UI_PROP_ZOOM_MAX, 100, 0, 100},
        {UI_PROP_SCROLL_DISPLAY, 50, 0, 100},
        {UI_PROP_SCROLL_DISPLAY, 99, 0, 100},
        {UI_PROP_SCROLL_DISPLAY, 1, 0, 100},
        {UI_PROP_SCROLL_DISPLAY, 100, 0, 100},
        {UI_PROP_SCROLL_DISPLAY, 0, 0, 0},
        {UI_PROP_SCROLL_DISPLAY, -5, 0, -5},
        {20, 1, -4, 0},
        {-1, 1, -4, 0},
        {UI_DEVICE_WIDTH, 1, -4, 0},
        {UI_DEVICE_1004, 1, -4, 0},
        {UI_PROP_DECIMAL_SEPARATOR, 1, -4, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Holding the earlier object keeps its memory in use, so a new object cannot get the same
        // address and be taken for the old one.
        const auto before = getProperties(0);
        EXPECT_EQ(uiSetPropertyInt(0, c.id, c.value), c.result) << i;
        const auto after = getProperties(0);
        // Success must mean a new object even when the value does not change, as when 99 is set
        // while the scroll display is already 100.
        EXPECT_EQ(after == before, c.result != 0) << i;
        // Other ids cannot be read with readInt, which expects success, so their last column is
        // not used.
        if (c.id >= 0 && c.id < 20) {
            EXPECT_EQ(readInt(c.id), c.readBack) << i;
        }
    }
    // A failing getInt must leave the caller's variable as it was; the 77 is checked after three
    // unknown ids.
    int untouched = 77;
    EXPECT_EQ(getProperties(0)->getInt(0, 20, untouched), -4);
    EXPECT_EQ(getProperties(0)->getInt(0, -7, untouched), -4);
    EXPECT_EQ(getProperties(0)->getInt(0, 2000, untouched), -4);
    EXPECT_EQ(untouched, 77);
}

// The string ids and their rules; relative directories join the working directory, style sheets
// and catalogs are looked up in the resource, then the default directory of the fixture tree.
TEST_F(PropertiesTest, StringIdsAndTheirRules)
{
    struct Case {
        int id;
        const char* value;
        int result;
        // A pointer to member, so one table can name a different field in each row.
        std::string UIProperties::*field;
        std::string want;         // the field afterwards; "@" stands for the working directory
        const char* catalog = ""; // the catalog file attached afterwards ("" none); "@" as above
    };
    // The rows build on each other: after "missing.css" is refused, the style sheet found by the
    // row before is still there. A directory for restrict2dir gets a final slash unless it is
    // empty or has one. A catalog name that is not two lower-case letters, such as "EN", "e" or
    // "eng", clears language and catalog and counts as success, while "de" has the right form but
    // no file and changes nothing.
    const Case cases[] = {
        {UI_PROP_DECIMAL_SEPARATOR, ";", 0, &UIProperties::decimal_separator, ";"},
        {UI_PROP_THOUSANDS_SEPARATOR, " ", 0, &UIProperties::thousands_separator, " "},
        {UI_PROP_DEFAULT_FONT, "dejavu sans", 0, &UIProperties::default_font, "dejavu sans"},
        {UI_PROP_FILE_PREFIX, "file:", 0, &UIProperties::file_prefix, "file:"},
        {UI_PROP_KEYMAP, "1=a\n", 0, &UIProperties::keymap, "1=a\n"},
        {UI_PROP_RESOURCE_PATH, "www/K480", 0, &UIProperties::resource_path, "@/www/K480"},
        {UI_PROP_DEFAULT_PATH, "./www/x/../default", 0, &UIProperties::default_path, "@/www/default"},
        {UI_PROP_CSS, "app.css", 0, &UIProperties::css, "@/www/K480/app.css"},
        {UI_PROP_CSS, "default_only.css", 0, &UIProperties::css, "@/www/default/default_only.css"},
        {UI_PROP_CSS, "missing.css", -6, &UIProperties::css, "@/www/default/default_only.css"},
        {UI_PROP_CSS, "/does/not/exist.css", 0, &UIProperties::css, "/does/not/exist.css"},
        {UI_PROP_CSS, "", 0, &UIProperties::css, ""},
        {UI_PROP_GUI_EXTENSIONS, "ext.js", 0, &UIProperties::gui_extensions, "ext.js"},
        {UI_PROP_HEADER_FIELDS, "a,b", 0, &UIProperties::header_fields, "a,b"},
        {UI_PROP_RESTRICT2DIR, "apps", 0, &UIProperties::restrict2dir, "apps/"},
        {UI_PROP_RESTRICT2DIR, "apps/", 0, &UIProperties::restrict2dir, "apps/"},
        {UI_PROP_RESTRICT2DIR, "", 0, &UIProperties::restrict2dir, ""},
        {UI_PROP_APPDIR, "/apps/one", 0, &UIProperties::appdir, "/apps/one"},
        {UI_PROP_PRINT_DIR, "/print", 0, &UIProperties::print_dir, "/print"},
        {UI_PROP_PRINT_CSS, "receipt.css", 0, &UIProperties::print_css, "receipt.css"},
        {UI_PROP_CATALOG, "en", 0, &UIProperties::language, "en", "@/www/K480/en.ctlg"},
        {UI_PROP_CATALOG, "fr", 0, &UIProperties::language, "fr", "@/www/default/fr.ctlg"},
        {UI_PROP_CATALOG, "de", -17, &UIProperties::language, "fr", "@/www/default/fr.ctlg"},
        {UI_PROP_CATALOG, "EN", 0, &UIProperties::language, "", ""},
        {UI_PROP_CATALOG, "en", 0, &UIProperties::language, "en", "@/www/K480/en.ctlg"},
        {UI_PROP_CATALOG, "e", 0, &UIProperties::language, "", ""},
        {UI_PROP_CATALOG, "eng", 0, &UIProperties::language, "", ""},
        {1999, "x", -4, &UIProperties::language, ""},
        {2015, "x", -4, &UIProperties::language, ""},
        {UI_PROP_TIMEOUT, "x", -4, &UIProperties::language, ""},
    };
    // Puts the working directory in place of a leading "@"; other texts pass unchanged.
    auto expand = [&](const std::string& s) { return s[0] == '@' ? cwd_ + s.substr(1) : s; };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const auto before = getProperties(0);
        EXPECT_EQ(uiSetPropertyString(0, c.id, std::string(c.value)), c.result) << i;
        const auto after = getProperties(0);
        EXPECT_EQ(after == before, c.result != 0) << i;
        // Also checked for the failing rows, where the field must still hold the value of an
        // earlier row.
        EXPECT_EQ((*after).*c.field, c.want.empty() ? c.want : expand(c.want)) << i;
        // A null pointer means that no catalog is attached, and is compared as an empty name.
        const qorhtml::CatalogData* catalog = after->catalog.data();
        EXPECT_EQ(catalog ? catalog->name : std::string(), *c.catalog ? expand(c.catalog) : std::string())
            << i;
    }
    // the catalog answers with its texts
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_CATALOG, std::string("en")), 0);
    EXPECT_EQ(getProperties(0)->catalog.get2("hello", "?"), "Hello from K480");
}

// The type of the last argument picks the form: a character literal or null pointer takes the one
// that answers -21 for a bad display, a std::string the one that falls back to display 0.
TEST_F(PropertiesTest, ThePublicSettersCheckTheirDisplayOnlyInTheThreeArgumentForm)
{
    const auto before = getProperties(0);
    EXPECT_EQ(uiSetPropertyString(1, UI_PROP_DEFAULT_FONT, "x"), -21);
    EXPECT_EQ(uiSetPropertyString(-1, UI_PROP_DEFAULT_FONT, "x"), -21);
    EXPECT_EQ(getProperties(0), before);
    // A null value is accepted and stored as an empty text.
    EXPECT_EQ(uiSetPropertyString(0, UI_PROP_DEFAULT_FONT, static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(getProperties(0)->default_font, "");
    // Without a display argument the setters work on display 0.
    EXPECT_EQ(uiSetPropertyString(UI_PROP_DEFAULT_FONT, "two"), 0);
    EXPECT_EQ(getProperties(0)->default_font, "two");
    EXPECT_EQ(uiSetPropertyString(UI_PROP_HEADER_FIELDS, nullptr), 0);
    EXPECT_EQ(uiSetPropertyInt(UI_PROP_DEFAULT_FONT_SIZE, 31), 0);
    EXPECT_EQ(readInt(UI_PROP_DEFAULT_FONT_SIZE), 31);
    // the per-display forms take display 0 for a number out of range
    EXPECT_EQ(uiSetPropertyString(7, UI_PROP_DEFAULT_FONT, std::string("three")), 0);
    EXPECT_EQ(uiSetPropertyInt(-3, UI_PROP_DEFAULT_FONT_SIZE, 32), 0);
    EXPECT_EQ(getProperties(0)->default_font, "three");
    // Reading falls back in the same way, so display 9 gives the very object of display 0.
    EXPECT_EQ(getProperties(9), getProperties(0));
    EXPECT_EQ(readInt(UI_PROP_DEFAULT_FONT_SIZE), 32);
}

// Walks through three published objects, first, second and third, and then tries to publish a
// fourth by hand.
TEST_F(PropertiesTest, CopyOnWriteKeepsEverySnapshotAndPublishIfCurrentKeepsNewerObjects)
{
    const auto first = getProperties(0);
    EXPECT_EQ(getProperties(0), first);
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_CATALOG, std::string("en")), 0);
    const auto second = getProperties(0);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->language, "");
    // The count is of properties objects that hold the catalog. The table and `second` point to
    // the same object, so together they count as one.
    EXPECT_EQ(second->catalog.data()->refs, 1);
    // a copy shares the catalog instead of loading it again
    ASSERT_EQ(uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, 16), 0);
    const auto third = getProperties(0);
    EXPECT_EQ(third->catalog.data(), second->catalog.data());
    // The copy made for the new font size adds the second holder; `second` is kept alive by this
    // test.
    EXPECT_EQ(third->catalog.data()->refs, 2);
    EXPECT_EQ(second->default_font_size, 14); // from the model's gui.ini
    EXPECT_EQ(third->default_font_size, 16);

    // Changes are made on a copy, since `third` is published and other holders may be reading it.
    auto mine = std::make_shared<UIProperties>(*third);
    mine->language = "xx";
    // Publishing succeeds just when the object the change started from is still the current one.
    // `second` was replaced by `third`, so the call is refused and the table stays as it is.
    EXPECT_FALSE(publishIfCurrent(0, second, mine)); // a setter published `third` meanwhile
    EXPECT_EQ(getProperties(0), third);
    EXPECT_TRUE(publishIfCurrent(0, third, mine));
    EXPECT_EQ(getProperties(0), mine);
}

// One thread takes private copies, and changes are then made on both sides to show that neither
// sees the other's.
TEST_F(PropertiesTest, PrivateCopiesKeepAThreadsChangesToItself)
{
    ASSERT_EQ(uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, 20), 0);
    const auto table = getProperties(0);
    std::string seenInside;
    int sizeInside = 0, sizeAfterRetake = 0, sizeAfterDrop = 0;
    // The two gates fix the order: the worker sets 30 and opens `changed`, the test then changes
    // the table and opens `seen`, and only then does the worker read its copy again.
    qortest::Gate changed, seen;
    std::thread worker([&] {
        uiThreadProperties(true);
        EXPECT_NE(getProperties(0), table); // a deep copy of its own
        EXPECT_EQ(uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, 30), 0);
        uiThreadProperties(true); // already has copies: they stay
        // Still 30; a second request for copies that fetched the table anew would give 20.
        sizeAfterRetake = getProperties(0)->default_font_size;
        changed.open();
        seen.wait();
        seenInside = getProperties(0)->decimal_separator;
        sizeInside = getProperties(0)->default_font_size;
        // Drops the copies together with the worker's changes, so the next read comes from the
        // table and gives 20. Dropping again when there are none is allowed.
        uiThreadProperties(false);
        sizeAfterDrop = getProperties(0)->default_font_size;
        uiThreadProperties(false);
    });
    ASSERT_TRUE(changed.wait());
    EXPECT_EQ(getProperties(0), table); // the thread's change left the table alone
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_DECIMAL_SEPARATOR, std::string(";")), 0);
    seen.open();
    worker.join();
    // The worker's results are compared after the join, when it can no longer write them.
    EXPECT_EQ(sizeAfterRetake, 30);
    EXPECT_EQ(sizeInside, 30);
    EXPECT_EQ(seenInside, "."); // the table's later change was invisible to it (gui.ini's value)
    EXPECT_EQ(sizeAfterDrop, 20);
    EXPECT_EQ(readInt(UI_PROP_DEFAULT_FONT_SIZE), 20);
}

TEST_F(PropertiesTest, RegionPathsPushAndPop)
{
    struct Case {
        char op; // 's' set, '+' push, '-' pop
        int argument;
        bool result;
        const char* path;
    };
    // Each push appends a component with a slash between, so 3 and then 5 give "3/5", and each pop
    // removes the last one. Negative numbers and 0 are ordinary components. A pop on an empty path
    // returns false.
    const Case cases[] = {
        {'+', 3, true, "3"},    {'+', 5, true, "3/5"},   {'-', 0, true, "3"},
        {'-', 0, true, ""},     {'-', 0, false, ""},     {'+', -2, true, "-2"},
        {'+', 0, true, "-2/0"}, {'s', 0, true, "a/b/c"}, {'-', 0, true, "a/b"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const auto before = getProperties(0);
        // Only a pop reports a result; for push and set the true stands in place of one.
        bool result = true;
        if (c.op == '+')
            uiPushRegion(0, c.argument);
        else if (c.op == '-')
            result = uiPopRegion(0);
        else
            uiSetRegionPath(0, "a/b/c");
        EXPECT_EQ(result, c.result) << i;
        EXPECT_EQ(getProperties(0)->region_path, c.path) << i;
        EXPECT_EQ(getProperties(0) == before, !c.result) << i; // a pop of nothing publishes nothing
    }
}

class ThreeDisplays : public PropertiesTest {
protected:
    // Set in the constructor, because SetUp passes the number on to the transport.
    ThreeDisplays() { displays_ = 3; }
};

TEST_F(ThreeDisplays, GuiRegionGivesEachDisplayItsWord)
{
    // GUI_REGION is read by the first properties of the process
    if (!qortest::freshProcess())
        return;
    ::setenv("GUI_REGION", " 1\t2/4 ", 1);
    // The first access reads the variable, so it had to be set before this line. The words are
    // separated by blanks or tabs and handed out in order: display 0 gets "1", display 1 gets
    // "2/4", and display 2 has no word left and stays empty.
    EXPECT_EQ(getProperties(0)->region_path, "1");
    EXPECT_EQ(getProperties(1)->region_path, "2/4");
    EXPECT_EQ(getProperties(2)->region_path, "");
    ::setenv("GUI_REGION", "9 9 9", 1); // read once per process
    // Private copies must not look at the changed variable either, so display 1 keeps "2/4".
    uiThreadProperties(true);
    EXPECT_EQ(getProperties(1)->region_path, "2/4");
    uiThreadProperties(false);
    EXPECT_EQ(uiSetPropertyString(2, UI_PROP_DEFAULT_FONT, "two"), 0);
    // Display 2 changes alone; display 1 still has the font from gui.ini.
    EXPECT_EQ(getProperties(2)->default_font, "two");
    EXPECT_EQ(getProperties(1)->default_font, "dejavu sans"); // the model's gui.ini
    EXPECT_EQ(uiSetPropertyString(3, UI_PROP_DEFAULT_FONT, "x"), -21);
    ::unsetenv("GUI_REGION");
}

TEST_F(PropertiesTest, TheStartUpLineIsLoggedOnceAcrossThreads)
{
    // once per process
    if (!qortest::freshProcess())
        return;
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    std::vector<std::thread> threads;
    // Half of the threads fetch the published properties and half ask for private copies, so
    // either way in may be the first, and the line must still appear once.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i] {
            if (i % 2)
                getProperties(0);
            else
                uiThreadProperties(true);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(log.count("**** Startup:"), 1) << log.text();
    // Matches the form of the date and time rather than fixed values; a day below 10 may be padded
    // with a blank.
    const std::regex line(
        R"(\|GUICL:info\|\*\*\*\* Startup: libqorgui 2\.20\.1 [A-Z][a-z]{2} [ 0-9]\d \d{4} )"
        R"(\d\d:\d\d:\d\d \*\*\*\*\n)");
    EXPECT_TRUE(std::regex_search(log.text(), line)) << log.text();
}

// These ids are not stored in the properties: getInt sends an "info" request and takes its answer
// from the reply.
TEST_F(PropertiesTest, TerminalInformationIdsAskTheTerminalOnEveryCall)
{
    struct Case {
        int id;
        int want;
        bool asks;
    };
    // Two ids have fixed answers, 1 and 0, and send nothing. The width stands first and last to
    // show that an earlier reply is not reused.
    const Case cases[] = {
        {UI_DEVICE_WIDTH, 240, true}, {UI_DEVICE_HEIGHT, 320, true},  {UI_DEVICE_DEPTH, 16, true},
        {UI_DEVICE_TOUCH, 1, true},   {UI_DEVICE_1004, 1, false},     {UI_DEVICE_AUDIO, 0, true},
        {UI_DEVICE_VIDEO, 0, true},   {UI_DEVICE_1007, 1, true},      {UI_DEVICE_COLOR, 1, true},
        {UI_DEVICE_1009, 0, false},   {UI_DEVICE_NAVIGATOR, 1, true}, {UI_DEVICE_WIDTH, 240, true},
    };
    const auto p = getProperties(0);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The count is compared as a difference, because building the properties and the rows
        // before have already sent requests.
        const size_t before = transport_->count();
        int value = -1;
        EXPECT_EQ(p->getInt(0, cases[i].id, value), 0) << i;
        EXPECT_EQ(value, cases[i].want) << i;
        EXPECT_EQ(transport_->count() - before, cases[i].asks ? 1u : 0u) << i;
    }
    for (const auto& request : transport_->requests())
        EXPECT_EQ(request.text, R"({"action":"info"})");

    // A reply with unusual types: true becomes 1, the text "7" becomes 7, 2.9 is cut to 2, and
    // fields that are absent, such as video and height, give 0. The non-zero result does not stop
    // the other fields from being used. A depth of 8 does not count as colour, while the 16 above
    // does.
    qoripc::JSObject info;
    info.parse(
        R"({"result":3,"display":{"depth":8,"touch":true,"width":2.9},"audio":"7","navigator":false})");
    transport_->setInfo(info);
    const int want[][2] = {{UI_DEVICE_COLOR, 0}, {UI_DEVICE_TOUCH, 1}, {UI_DEVICE_WIDTH, 2},
                           {UI_DEVICE_AUDIO, 7}, {UI_DEVICE_VIDEO, 0}, {UI_DEVICE_NAVIGATOR, 0},
                           {UI_DEVICE_HEIGHT, 0}};
    for (const auto& w : want) {
        int value = -1;
        EXPECT_EQ(p->getInt(0, w[0], value), 0) << w[0];
        EXPECT_EQ(value, w[1]) << w[0];
    }
    // a display out of range, or no transport at all: 0
    const size_t before = transport_->count();
    // The call still returns 0 for success, so the value is preset to -1 to show that a 0 was
    // really stored.
    int value = -1;
    EXPECT_EQ(p->getInt(4, UI_DEVICE_WIDTH, value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(transport_->count(), before);
    // Without a transport nothing can be asked, and the result is the same as for a display out of
    // range.
    setTransport(nullptr);
    value = -1;
    EXPECT_EQ(p->getInt(0, UI_DEVICE_WIDTH, value), 0);
    EXPECT_EQ(value, 0);
}

// The first calls show that one thread gets the same context each time; the second thread must get
// another one that holds none of the values set here.
TEST(ThreadContext, IsPerThreadAndStartsEmpty)
{
    ThreadContext* mine = threadContext();
    EXPECT_EQ(threadContext(), mine);
    mine->script_error = "mine";
    mine->statistics.css_ns = 5;
    ThreadContext* other = nullptr;
    std::string otherText = "?";
    int otherNs = -1;
    // The other thread copies the values out while it runs, since its context belongs to it.
    // Afterwards its pointer is compared but not followed.
    std::thread([&] {
        other = threadContext();
        otherText = other->script_error;
        otherNs = other->statistics.css_ns;
    }).join();
    EXPECT_NE(other, mine);
    EXPECT_EQ(otherText, "");
    EXPECT_EQ(otherNs, 0);
    // The other thread's access left this thread's values in place.
    EXPECT_EQ(threadContext()->script_error, "mine");
}

// %S escapes its text for HTML, so "<a&b>" comes out with entities, while %d and %c insert numbers
// and characters. The first format gives the same form as the geometry names of resource
// directories.
TEST(FormatString, FormatsInHtmlMode)
{
    EXPECT_EQ(formatString("%dx%d%c%d%c", 128, 64, 'M', 22, 'N'), "128x64M22N");
    EXPECT_EQ(formatString("%S not found", "<a&b>"), "&lt;a&amp;b&gt; not found");
}

} // namespace
