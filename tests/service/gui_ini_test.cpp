// Where a display's files live (resource and default directories) and what gui.ini sets.
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "service/recording_transport.h"
#include "service/resource_dirs.h"
#include "service/service_test_support.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorgui;
using qortest::RecordingTransport;

namespace {

// A working directory of its own with the recording transport installed.
class GuiIniTest : public ::testing::Test {
protected:
    // The order matters: the state is reset first, then the working directory moves to the test's
    // own tree, because the directories of a UIProperties are built from the working directory at
    // the moment it is constructed.
    void SetUp() override
    {
        qortest::freshService();
        ASSERT_EQ(::chdir(root_.path().c_str()), 0);
        cwd_ = root_.path();
        transport_ = std::make_shared<RecordingTransport>();
        // The fixture keeps its own pointer to the transport, so a test can change the reply or
        // count the requests after installing it. RUZERU_APPNAME is cleared as well, since a value
        // inherited from the shell would add a component to the expected paths.
        setTransport(transport_);
        ::unsetenv("RUZERU_APPNAME");
    }
    void TearDown() override
    {
        setTransport(nullptr);
        ::unsetenv("RUZERU_APPNAME");
    }

    // Creates each component below cwd_ in turn, because mkdir makes one level at a time:
    // "www/K480" makes cwd_/www and then cwd_/www/K480. The result of mkdir is not checked, so a
    // component that an earlier call already made does no harm.
    void makeDirectory(const std::string& relative)
    {
        std::string path = cwd_;
        for (size_t from = 0; from < relative.size();) {
            size_t slash = relative.find('/', from);
            // The last component has no slash after it, so it runs to the end of the text; `from`
            // then becomes size + 1 and ends the loop.
            if (slash == std::string::npos)
                slash = relative.size();
            path += "/" + relative.substr(from, slash - from);
            ::mkdir(path.c_str(), 0700);
            from = slash + 1;
        }
    }

    qortest::TempDir root_;
    // The root that makeDirectory and the expected paths use. A test that changes the working
    // directory itself must set this too, or its directories land in the wrong tree.
    std::string cwd_;
    std::shared_ptr<RecordingTransport> transport_;
};

qoripc::JSObject parsed(const char* text)
{
    qoripc::JSObject value;
    value.parse(text);
    return value;
}

// Each row builds its own tree and one UIProperties. The directory named after the model wins if
// it exists; otherwise the name made from the geometry is taken whether or not it exists, and a
// missing one is logged.
TEST_F(GuiIniTest, TheResourceDirectoryIsTheModelsElseTheGeometrysEvenWhenMissing)
{
    const char* const kDefaultInfo = nullptr; // the test display server's: model K480, 240x320C15T
    // Gives the geometry name 128x64M22N: width and height, M for a depth of 1, the 22 keys, and N
    // for no touch. Without any reply the numbers are all 0, which gives 0x0C0N, so a depth of 0
    // counts as C and not as M.
    const char* const kMono = R"({"result":0,"model":"MONO","display":{"width":128,"height":64,"depth":1,)"
                              R"("touch":0},"num_keys":22})";
    struct Case {
        const char* name;
        const char* appName; // null: RUZERU_APPNAME unset
        const char* info;    // null: the default reply; "-" no reply at all
        std::vector<std::string> directories;
        const char* want; // relative to the working directory
        bool warning;
    };
    // Left open on purpose: it ends just before the model's value, and the loop at the end of the
    // test appends that value and the closing brace.
    const std::string hostileInfo =
        std::string(R"({"display":{"width":128,"height":64,"depth":1},"num_keys":22,)") + R"("model":)";
    const std::vector<Case> cases = {
        {"model directory", nullptr, kDefaultInfo, {"www/K480", "www/default"}, "www/K480", false},
        {"geometry when the model has none",
         nullptr,
         kDefaultInfo,
         {"www/240x320C15T"},
         "www/240x320C15T",
         false},
        {"geometry even when missing", nullptr, kDefaultInfo, {"www/default"}, "www/240x320C15T", true},
        {"monochrome without touch", nullptr, kMono, {"www/default"}, "www/128x64M22N", true},
        {"empty application name", "", kDefaultInfo, {"www/K480"}, "www/K480", false},
        {"application name", "shop", kDefaultInfo, {"www/K480", "www/shop/K480"}, "www/shop/K480", false},
        {"no reply: the model is null", nullptr, "-", {"www/null"}, "www/null", false},
        {"no reply: 0x0C0N", nullptr, "-", {"www/default"}, "www/0x0C0N", true},
        {"a model that is a number", nullptr, R"({"model":5})", {"www/5"}, "www/5", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A new tree for every row, so a directory made for one row cannot satisfy the next.
        qortest::TempDir root;
        ASSERT_EQ(::chdir(root.path().c_str()), 0);
        cwd_ = root.path();
        for (const std::string& d : c.directories)
            makeDirectory(d);
        if (c.appName)
            ::setenv("RUZERU_APPNAME", c.appName, 1);
        else
            ::unsetenv("RUZERU_APPNAME");
        // For "-" the sends fail, and the default reply that is set next is not delivered. Both
        // calls run for every row, so nothing carries over from the row before.
        transport_->failSends(c.info && std::string(c.info) == "-");
        transport_->setInfo(c.info && std::string(c.info) != "-" ? parsed(c.info)
                                                                 : RecordingTransport::defaultInfo());
        // The capture starts before the properties are built, because the warning is written
        // during construction. The log lives in root_, outside the tree being tested, with one
        // file per row.
        qortest::LogCapture log(root_.path() + "/log" + std::to_string(i) + ".txt");
        const UIProperties p(0);
        EXPECT_EQ(p.resource_path, cwd_ + "/" + c.want) << c.name;
        // An unset and an empty application name both leave "www"; "shop" gives
        // "www/shop/default". The default path is expected in this form even in the rows where
        // that directory was not created.
        const std::string base = c.appName && *c.appName ? "www/" + std::string(c.appName) : "www";
        EXPECT_EQ(p.default_path, cwd_ + "/" + base + "/default") << c.name;
        // The text includes the path and the line end, so a warning about some other directory is
        // not counted.
        EXPECT_EQ(log.count("Resource directory does not exist: " + cwd_ + "/" + c.want + "\n"),
                  c.warning ? 1 : 0)
            << c.name << "\n"
            << log.text();
    }
    // The last rows with a reply already turn this off; the explicit reset keeps the part below
    // independent of the order of the table.
    transport_->failSends(false);

    // a model that is not one plain name never leaves the www tree: the geometry name instead
    qortest::TempDir root;
    ASSERT_EQ(::chdir(root.path().c_str()), 0);
    cwd_ = root.path();
    // These directories exist so that a model used unchecked would find one: "../x" would reach x,
    // "a/b" would reach www/a/b, and a name cut at its NUL would reach www/x. The geometry name
    // expected below therefore shows that the model was refused, not that its directory was
    // missing.
    for (const char* d : {"x", "www/x", "www/a/b", "www/.hidden"})
        makeDirectory(d);
    const std::string hostile[] = {R"("../x")", R"("/etc")", R"("a/b")",     R"("")",      R"(".")",
                                   R"("..")",   R"("a\\b")", R"("x\u0000")", R"({"a":1})", R"("K 480")"};
    for (const std::string& model : hostile) {
        transport_->setInfo(parsed((hostileInfo + model + "}").c_str()));
        EXPECT_EQ(UIProperties(0).resource_path, cwd_ + "/www/128x64M22N") << model;
    }
    // A leading dot alone does not rule a name out; "." and ".." are refused above, but ".hidden"
    // is used once its directory exists.
    transport_->setInfo(parsed(R"({"model":".hidden"})"));
    EXPECT_EQ(UIProperties(0).resource_path, cwd_ + "/www/.hidden");
}

// The range is checked before the terminal is asked, which is why the request count stays 0 after
// the first two calls. Display 0 costs one request, and as /base has no directory for the model
// the geometry name comes back.
TEST_F(GuiIniTest, ADisplayOutOfRangeHasNoResourceDirectoryAndAsksNothing)
{
    EXPECT_EQ(resourceSubdir(1, "/base"), "");
    EXPECT_EQ(resourceSubdir(-1, "/base"), "");
    EXPECT_EQ(transport_->count(), 0u);
    EXPECT_EQ(resourceSubdir(0, "/base"), "/base/240x320C15T");
    EXPECT_EQ(transport_->count(), 1u);
}

// Each case writes one gui.ini into the model's directory of a fresh tree and builds display 0.
TEST_F(GuiIniTest, KeysOfGuiIni)
{
    using Read = std::function<std::string(const UIProperties&)>;
    // The readers return text, numbers included, so that one table and one comparison serve fields
    // of different types.
    const Read decimal = [](const UIProperties& p) { return p.decimal_separator; };
    const Read thousands = [](const UIProperties& p) { return p.thousands_separator; };
    const Read keymap = [](const UIProperties& p) { return p.keymap; };
    const Read font = [](const UIProperties& p) { return p.default_font; };
    const Read size = [](const UIProperties& p) { return std::to_string(p.default_font_size); };
    const Read colour = [](const UIProperties& p) { return std::to_string(p.scroll_color); };
    const Read scroll = [](const UIProperties& p) { return std::to_string(p.scroll_display); };
    const Read css = [](const UIProperties& p) { return p.css; };
    struct Case {
        const char* ini;
        Read read;
        std::string want; // "@" stands for the working directory
    };
    // Blanks around a value are trimmed, section names are case-sensitive, and an empty value
    // keeps the default. Numbers are read up to the first character that does not fit: "9px" gives
    // 9, "abc" gives 0, and a size too large for an int stops at INT_MAX. The colour is
    // hexadecimal with or without 0x, so "FFg" gives 255. A scroll display from 1 to 99 is raised
    // to 100, while 0 and negative values stay. A relative style sheet must exist in one of the
    // two directories; an absolute one is taken unseen.
    const Case cases[] = {
        {"[input]\ndecimal_separator=;\n", decimal, ";"},
        {"[input]\ndecimal_separator = ; \n", decimal, ";"},
        {"[input]\ndecimal_separator=\n", decimal, ","},
        {"[input]\ndecimal_separator=,\n", decimal, ","},
        {"[Input]\ndecimal_separator=;\n", decimal, ","},
        {"[input]\nthousands_separator='\n", thousands, "'"},
        {"[input]\nthousands_separator=.\n", thousands, "."},
        {"[keymap]\n1=1.,\n2=abc\n", keymap, "1=1.,\n2=abc\n"},
        {"[keymap]\n[font]\nname=x\n", keymap, ""},
        {"[font]\nname=dejavu sans\n", font, "dejavu sans"},
        {"[font]\nname=\n", font, "times"},
        {"[font]\nsize=14\n", size, "14"},
        {"[font]\nsize=abc\n", size, "0"},
        {"[font]\nsize=9px\n", size, "9"},
        {"[font]\nsize=99999999999\n", size, std::to_string(INT_MAX)},
        {"[scroll]\ncolor=ff\n", colour, "255"},
        {"[scroll]\ncolor=0x60\n", colour, "96"},
        {"[scroll]\ncolor=FFg\n", colour, "255"},
        {"[scroll]\ncolor=zz\n", colour, "0"},
        {"[scroll]\ncolor=\n", colour, "96"},
        {"[scroll]\ndisplay=50\n", scroll, "100"},
        {"[scroll]\ndisplay=99\n", scroll, "100"},
        {"[scroll]\ndisplay=0\n", scroll, "0"},
        {"[scroll]\ndisplay=-5\n", scroll, "-5"},
        {"[scroll]\ndisplay=250\n", scroll, "250"},
        {"[stylesheet]\ncss=both.css\n", css, "@/www/K480/both.css"},
        {"[stylesheet]\ncss=default_only.css\n", css, "@/www/default/default_only.css"},
        {"[stylesheet]\ncss=nowhere.css\n", css, ""},
        {"[stylesheet]\ncss=/absolute/missing.css\n", css, "/absolute/missing.css"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Writing below www/K480 also makes the model's directory, so the resource directory is
        // found in every row. both.css lies in both directories to show that the resource
        // directory is searched first.
        qortest::TempDir root;
        ASSERT_EQ(::chdir(root.path().c_str()), 0);
        root.write("www/K480/gui.ini", cases[i].ini);
        root.write("www/K480/both.css", "a{}");
        root.write("www/default/both.css", "b{}");
        root.write("www/default/default_only.css", "c{}");
        std::string want = cases[i].want;
        // Just a leading "@" is replaced, by this row's own tree; an expected empty text stays
        // empty.
        if (!want.empty() && want[0] == '@')
            want = root.path() + want.substr(1);
        EXPECT_EQ(cases[i].read(UIProperties(0)), want) << i << ": " << cases[i].ini;
    }
}

// One gui.ini is chosen as a whole; the two files are not merged key by key.
TEST_F(GuiIniTest, GuiIniIsTakenFromTheResourceElseTheDefaultDirectory)
{
    // www/K480 does not exist yet, so the resource directory is the missing geometry name and the
    // search goes on to the default directory.
    root_.write("www/default/gui.ini", "[input]\ndecimal_separator=|\n[font]\nsize=20\n");
    EXPECT_EQ(UIProperties(0).decimal_separator, "|"); // only in the default directory
    // This also creates www/K480, which the next object then picks as its resource directory.
    root_.write("www/K480/gui.ini", "[input]\ndecimal_separator=;\n");
    const UIProperties both(0);
    EXPECT_EQ(both.decimal_separator, ";");
    // 12 is the built-in size; a 20 here would mean that the default directory's file had been
    // read as well.
    EXPECT_EQ(both.default_font_size, 12); // the default directory's file is not read then

    // With no www tree at all the built-in values remain, and a single error line names both paths
    // that were tried, joined by a semicolon.
    qortest::TempDir empty;
    ASSERT_EQ(::chdir(empty.path().c_str()), 0);
    qortest::LogCapture log(root_.path() + "/log.txt");
    const UIProperties none(0);
    EXPECT_EQ(none.decimal_separator, ",");
    EXPECT_EQ(log.count(":error|gui.ini not found: " + empty.path() + "/www/240x320C15T/gui.ini;" +
                        empty.path() + "/www/default/gui.ini\n"),
              1)
        << log.text();
}

// Works on the published properties through the setters and uiReadConfig, where the tests above
// build objects directly.
TEST_F(GuiIniTest, ReadingAgainKeepsSetterValuesWhereTheFileRepeatsADefaultOrIsSilent)
{
    // The comma equals the built-in default, so reading it again must not undo the "." set below;
    // the file says nothing about the font size, so 30 stays too.
    root_.write("www/K480/gui.ini", "[input]\ndecimal_separator=,\n");
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_DECIMAL_SEPARATOR, std::string(".")), 0);
    ASSERT_EQ(uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, 30), 0);
    // Taken after the setters, because the first use of the properties already asks the terminal
    // in order to choose the directories.
    const size_t asked = transport_->count();
    const auto before = getProperties(0);
    uiReadConfig(0);
    // A new object is published even though the file changed none of the values.
    EXPECT_NE(getProperties(0), before);
    EXPECT_EQ(getProperties(0)->decimal_separator, ".");
    EXPECT_EQ(getProperties(0)->default_font_size, 30);
    EXPECT_EQ(transport_->count(), asked); // the directories are not chosen again

    // Both values now differ from the built-in defaults, so this time the file wins over what the
    // setters stored.
    root_.write("www/K480/gui.ini", "[input]\ndecimal_separator=;\n[font]\nsize=16\n");
    uiReadConfig(5); // out of range: display 0
    EXPECT_EQ(getProperties(0)->decimal_separator, ";");
    EXPECT_EQ(getProperties(0)->default_font_size, 16);
    EXPECT_EQ(before->decimal_separator, "."); // the earlier snapshot is untouched
}

} // namespace
