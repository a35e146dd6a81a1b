// Page files and templates: reading and splitting pages, the insert instructions, the two template
// candidates with the restricted directory, and the not-found dialog.
#include "service/page_files.h"

#include "service/dialog_entry_points.h"
#include "service/dialog_fixture.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace qorgui;

namespace {

using PageFilesTest = qortest::DialogTest;

// Runs readHtmlFile on the fixture pages and checks the return code together with both outputs.
TEST_F(PageFilesTest, ReadHtmlFileSplitsHeadAndBody)
{
    struct Case {
        std::string name;
        int rc;
        std::string head;
        std::string body;
    };
    const std::string k480 = resource_;
    const Case cases[] = {
        {"", -6, "", ""},
        {k480 + "/next.html", 0, "<meta name=\"next\">", "<p>next <?var a?></p>"},
        {"FILE://" + k480 + "/next.html", 0, "<meta name=\"next\">", "<p>next <?var a?></p>"},
        {"file://" + k480 + "/sub/inner.html", 0, "", "<p>inner</p>"},
        // no html element: all of it is the body
        {k480 + "/plain.htm", 0, "", "just text, <b>no html element</b>\n"},
        // the body's attributes wrap its content in a div
        {k480 + "/page.html", 0, "<style>p { margin: 0; }</style>",
         "<div class=\"dialog\"><p>K480 page <?var name?></p><img src=\"logo.png\"><img "
         "src=\"$APPDIR/icon.png\"><img "
         "src=\"data:image/png;base64,iVBORw0KGgo=\"><img src=\"missing.png\"><p style=\"background: "
         "url(logo.png)\">styled</p></div>"},
        {k480 + "/missing.html", -17, "", ""},
        {k480, -17, "", ""}, // a directory is no page
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The outputs start with old text, so the failing rows show that both are cleared even
        // when nothing was read.
        std::string head = "stale", body = "stale";
        EXPECT_EQ(readHtmlFile(c.name, head, body), c.rc) << i;
        EXPECT_EQ(head, c.head) << i;
        EXPECT_EQ(body, c.body) << i;
    }
    std::string head, body;
    // A null pointer counts as an empty name. The cast gives the argument the type const char*, so
    // the call does not depend on how a bare nullptr would convert.
    EXPECT_EQ(readHtmlFile(static_cast<const char*>(nullptr), head, body), -6);
}

TEST_F(PageFilesTest, ReadHtmlFileLogsTheNameAsPassedAndCleaned)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    std::string head, body;
    EXPECT_EQ(readHtmlFile("File:///no/such/page.html", head, body), -17);
    EXPECT_EQ(
        log.count("readHtmlFile(File:///no/such/page.html) failed, URL </no/such/page.html> not found.\n"), 1)
        << log.text();
}

TEST(ExpandInserts, FillsTextAndMenuOnceEach)
{
    // The entry ending in 1 is left out of the options, and the one after it keeps its number: the
    // third entry gives "return 3", not 2.
    const UIMenuEntry menu[] = {{"First", 1, 0}, {"Hidden", 2, 1}, {"<Fish & Chips>", 3, 0}};
    struct Case {
        std::string page;
        std::string text;
        const UIMenuEntry* menu;
        int count;
        int selected;
        std::string want;
    };
    // Menu labels are escaped, but the text goes in as it is. An unknown insert instruction
    // disappears, while one without its end or without a blank after "insert" stays as plain text.
    // The count limits the entries used, a selection that matches none marks none, and a null menu
    // or a count of 0 gives no options.
    const Case cases[] = {
        {"<?insert text?>|<?insert text?>", "T", nullptr, 0, 0, "T|T"},
        {"a<?insert other?><?insert text?>b", "T", nullptr, 0, 0, "aTb"},
        {"<?insert  text \t?>", "T", nullptr, 0, 0, "T"},
        {"<?insert text", "T", nullptr, 0, 0, "<?insert text"},
        {"<?inserttext?><?insert text?>", "T", nullptr, 0, 0, "<?inserttext?>T"},
        // inserted text is never scanned again
        {"<?insert text?>", "<?insert menu?>", menu, 3, 1, "<?insert menu?>"},
        {"<select><?insert menu?></select>", "", menu, 3, 3,
         "<select><option action='return 1'>First</option><option action='return 3' selected>&lt;Fish &amp; "
         "Chips&gt;</option></select>"},
        {"<?insert menu?>", "", menu, 1, 9, "<option action='return 1'>First</option>"},
        {"[<?insert menu?>]", "", nullptr, 3, 1, "[]"},
        {"[<?insert menu?>]", "", menu, 0, 1, "[]"},
        {"no instructions", "T", nullptr, 0, 0, "no instructions"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The page is expanded in place, so each row works on a copy of its constant text.
        std::string page = c.page;
        // The result is true even where nothing was replaced, so it does not tell whether the page
        // changed.
        EXPECT_TRUE(expandInserts(page, c.text, c.menu, c.count, c.selected)) << i;
        EXPECT_EQ(page, c.want) << i;
    }
}

// "form" is found in the resource directory and "menu" only in the default one; basedir reports
// which of the two supplied the template.
TEST_F(PageFilesTest, TemplatesComeFromTheResourceThenTheDefaultDirectory)
{
    const UIMenuEntry menu[] = {{"One", 1, 0}};
    std::string page, basedir;
    ASSERT_TRUE(loadTemplate(0, 2, getProperties(0), page, "form", basedir, "Title", menu, 1, 1));
    EXPECT_EQ(basedir, resource_);
    // The title fills both places that ask for the text, and <?var who?> is still there: loading
    // expands the insert instructions and leaves the others for a later step.
    EXPECT_EQ(
        page,
        "<html><body><h1>Title</h1>Title<select><option action='return 1' selected>One</option></select>"
        "<p><?var who?></p></body></html>\n");

    ASSERT_TRUE(loadTemplate(0, 2, getProperties(0), page, "menu", basedir, "M", nullptr, 0, 0));
    EXPECT_EQ(basedir, default_);
    // Without menu entries the select element stays, but empty.
    EXPECT_EQ(page, "<html><body><h1>M</h1><select></select></body></html>\n");
    EXPECT_TRUE(sent().empty());
}

// The permission depends on the resource directory's candidate alone, whichever directory the
// template would come from in the end.
TEST_F(PageFilesTest, TheRestrictedDirectoryIsTestedOnTheFirstCandidateOnly)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    std::string page, basedir;
    // the resource directory is permitted: a template found only in the default directory loads
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_RESTRICT2DIR, resource_), 0);
    EXPECT_TRUE(loadTemplate(0, 2, getProperties(0), page, "menu", basedir, "", nullptr, 0, 0));
    EXPECT_EQ(basedir, default_);

    // only the default directory is permitted: refused, although the default directory has it
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_RESTRICT2DIR, default_), 0);
    EXPECT_FALSE(loadTemplate(0, 2, getProperties(0), page, "form", basedir, "", nullptr, 0, 0));
    // `page` still held the menu template from the call above, so the refusal must have cleared
    // it.
    EXPECT_EQ(page, "");
    EXPECT_EQ(log.count("No permission to load URL " + resource_ + "/form.tmpl"), 1) << log.text();
    // A refusal is just logged; unlike a missing template it shows no dialog and makes no pause.
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(pauses().empty());
}

// Loading a missing template blocks until the display answers the dialog, so the load runs in a
// thread of its own while the test plays the display.
TEST_F(PageFilesTest, AMissingTemplateIsAnnouncedInItsRegionThenPauses)
{
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    // Starts as true so that a false afterwards must come from loadTemplate. It is read after the
    // join, when the thread can no longer write it.
    bool loaded = true;
    std::thread caller([&] {
        qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
        std::string page, basedir;
        loaded = loadTemplate(0, 4, getProperties(0), page, "nothere", basedir, "", nullptr, 0, 0);
    });
    answer(0, "0"); // the display ends the not-found dialog
    caller.join();
    EXPECT_FALSE(loaded);
    const std::vector<qoripc::JSObject> forms = sent();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]("action").getString(), "form");
    // The dialog goes to region 4, the second argument of loadTemplate.
    EXPECT_EQ(forms[0]("reg_id").getInt(), 4);
    // The display is told about the resource directory alone, while the log line below names both
    // candidates.
    EXPECT_EQ(forms[0]("text").getString(), "nothere.tmpl not found in " + resource_);
    EXPECT_EQ(pauses(), std::vector<int>{5000});
    EXPECT_EQ(log.count("Template not found: " + resource_ + "/nothere.tmpl;" + default_ + "/nothere.tmpl\n"),
              1)
        << log.text();
}

// An absolute prefix takes the place of the directory, so the message has no "in ..." part. A
// relative one is put in front of the file name inside each directory: "pre_" and "x" give
// "pre_x". The message escapes HTML characters, in the prefix and in the name.
TEST_F(PageFilesTest, WithAnAbsoluteFilePrefixTheMessageNamesThePathAlone)
{
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_FILE_PREFIX, "/no/such/<dir>/"), 0);
    EXPECT_EQ(notFoundMessage(*getProperties(0), "x.tmpl"), "/no/such/&lt;dir&gt;/x.tmpl not found");
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_FILE_PREFIX, "pre_"), 0);
    EXPECT_EQ(notFoundMessage(*getProperties(0), "x&y"), "pre_x&amp;y not found in " + resource_);
    EXPECT_EQ(candidatePaths(*getProperties(0), "x").first, resource_ + "/pre_x");
    EXPECT_EQ(candidatePaths(*getProperties(0), "x").second, default_ + "/pre_x");
}

TEST(PagePaths, ReplacePrefixAndDirectoryContainment)
{
    struct Prefix {
        std::string path, from, to;
        bool changed;
        std::string want;
    };
    // When the path does not begin with `from`, the result is false and the path keeps its text.
    const Prefix prefixes[] = {
        {"/a/b/c", "/a/b", "/x", true, "/x/c"},
        {"/a/bc", "/a/b", "/x", true, "/xc"}, // plain bytes, not whole components
        {"/a", "/a/b", "/x", false, "/a"},
    };
    for (size_t i = 0; i < std::size(prefixes); ++i) {
        std::string path = prefixes[i].path;
        EXPECT_EQ(replacePrefix(path, prefixes[i].from, prefixes[i].to), prefixes[i].changed) << i;
        EXPECT_EQ(path, prefixes[i].want) << i;
    }

    struct Within {
        std::string path, root;
        bool within;
    };
    // Containment works on whole components, unlike replacePrefix above: /w/K4800 is not inside
    // /w/K480. ".." is resolved first, so sub/../next.html stays inside while /w/K480/../x.html
    // ends up as /w/x.html, outside. A directory contains itself, with or without a final slash,
    // and "." holds relative paths but no absolute ones.
    const Within within[] = {
        {"/w/K480/next.html", "/w/K480", true},
        {"/w/K480/sub/../next.html", "/w/K480", true},
        {"/w/K480", "/w/K480/", true},
        {"/w/K4800/x", "/w/K480", false},
        {"/w/K480/../x.html", "/w/K480", false},
        {"/etc/hosts", "/w/K480", false},
        {"www/K480/a", "www/K480", true},
        {"www/x", "www/K480", false},
        {"a/b", ".", true},
        {"../a", ".", false},
        {"/a", ".", false},
        {"/anything", "/", true},
    };
    for (size_t i = 0; i < std::size(within); ++i)
        EXPECT_EQ(isWithinDirectory(within[i].path, within[i].root), within[i].within) << i;
}

} // namespace
