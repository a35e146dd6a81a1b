/*
 * Builds small application trees on disk and checks how a manifest leads to the folders and values
 * of an application. read_manifest turns the manifest text, JSON or INI, into a Manifest;
 * locate_application takes it with a model and a display code and fills an ApplicationDirs;
 * application_values adds the contents of optional JSON files in the base directory. A refusal is
 * judged by the return value together with the exact alert text that the AskRecorder collected, so
 * a changed wording fails these tests too.
 */
#include "../ask_recorder.h"
#include "support/test_support.h"
#include "viewer/files/manifest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

// A path that cannot be examined, a missing one included, gives false instead of failing the test,
// so callers can also assert that a directory was not made. stat follows symbolic links, so a link
// to a directory counts as one.
bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A fixture tree: M/app.mft, M/shop/{default,K480,240x320C15T}/, M/shop/confApp.json.
struct Tree {
    qortest::TempDir dir;
    // Returns the path of the written file, which is what read_manifest needs. A second call on
    // the same Tree writes the same path again.
    std::string manifest(const std::string& text) const { return dir.write("apps/app.mft", text); }
    std::string m() const { return dir.path() + "/apps"; }
};

// The directory tests depend on these names: the id "shop" is the folder looked for beside the
// manifest and main.html is the dialog looked for inside the resource directory, so the trees they
// build must match.
const char* kJson = R"({"application":{"id":"shop","version":"1.2"},"desktop":{"file":"main.html"}})";

TEST(Manifest, ReadForms)
{
    struct Case {
        std::string text;
        bool ok;
        Manifest want;
        // "%p" marks where the manifest path belongs, since that path is not known until the case
        // has its Tree. It stays empty for the cases that succeed.
        std::string alert;
    };
    const Case cases[] = {
        {kJson, true, {"shop", "1.2", "main.html"}, ""},
        // non-string members count as their JSON text, missing ones are empty
        {R"({"application":{"id":"shop","version":3},"desktop":{"file":"m.html"}})",
         true,
         {"shop", "3", "m.html"},
         ""},
        {R"({"desktop":{"file":"m.html"}})", true, {"", "", "m.html"}, ""},
        // valid JSON without "desktop": no INI attempt
        {R"({"application":{"id":"shop"}})", false, {}, "The manifest lacks an HTML dialog for the desktop"},
        {"[application]\nid=shop\nversion=2.0\n[desktop]\nfile=d.html\n",
         true,
         {"shop", "2.0", "d.html"},
         ""},
        {"[application]\nid=shop\n", false, {}, "The manifest lacks an HTML dialog for the desktop"},
        {"{\"application\":", false, {}, "Cannot read manifest %p,\nfile cannot be read or contains errors"},
        {"[application]\nid\n",
         false,
         {},
         "Cannot read manifest %p,\nfile cannot be read or contains errors"},
        // the id names one directory beside the manifest
        {R"({"application":{"id":"../up"},"desktop":{"file":"m.html"}})",
         false,
         {},
         "Invalid application id ../up in %p"},
        {R"({"application":{"id":".."},"desktop":{"file":"m.html"}})",
         false,
         {},
         "Invalid application id .. in %p"},
        {"[application]\nid=a\\b\n[desktop]\nfile=d.html\n", false, {}, "Invalid application id a\\b in %p"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Tree tree;
        const std::string path = tree.manifest(cases[i].text);
        qortest::AskRecorder ask;
        // The old values make both outcomes visible: a success has to overwrite them even for a
        // member the manifest lacks (the third case expects an empty id and version), while a
        // failure has to leave the id alone.
        Manifest read{"old", "old", "old"};
        EXPECT_EQ(read_manifest(path, read, ask), cases[i].ok) << "case " << i;
        if (cases[i].ok) {
            EXPECT_EQ(read.id, cases[i].want.id) << "case " << i;
            EXPECT_EQ(read.version, cases[i].want.version) << "case " << i;
            EXPECT_EQ(read.desktop, cases[i].want.desktop) << "case " << i;
            EXPECT_TRUE(ask.shown.empty()) << "case " << i;
        } else {
            std::string alert = cases[i].alert;
            // The alert about the missing desktop dialog names no path, and std::string::replace
            // would throw std::out_of_range if it were given npos.
            if (alert.find("%p") != std::string::npos)
                alert.replace(alert.find("%p"), 2, path);
            EXPECT_EQ(ask.alerts(), std::vector<std::string>{alert}) << "case " << i;
            EXPECT_EQ(read.id, "old") << "case " << i;
        }
    }
    qortest::AskRecorder ask;
    Manifest read;
    // A path that does not exist has an alert of its own, apart from the "Cannot read manifest"
    // one for a file with errors.
    EXPECT_FALSE(read_manifest("/no/such/app.mft", read, ask));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"File /no/such/app.mft does not exist"});
}

// The order of choice is the model's folder, then the display code's, then "default". With K480
// and 240x320C15T as model and code, the first case takes K480 although default is there too; the
// second has no K480 folder and takes 240x320C15T. In the last case the model is K481, so the K480
// folder does not match and, without a default, nothing is left to take.
TEST(Manifest, ResourceDirectory)
{
    struct Case {
        std::vector<std::string> dirs; // below M/shop
        std::string model, code;
        std::string want; // below M/shop, "" for the alert
    };
    const Case cases[] = {
        {{"default", "K480"}, "K480", "240x320C15T", "K480"},
        {{"default", "240x320C15T"}, "K480", "240x320C15T", "240x320C15T"},
        {{"default"}, "K480", "240x320C15T", "default"},
        // an unknown model and no display code yet: the default, not the base directory itself
        {{"default"}, "unknown", "", "default"},
        {{"default"}, "", "", "default"},
        {{"K480"}, "K481", "240x320C15T", ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Tree tree;
        const std::string path = tree.manifest(kJson);
        // Writing a main.html into each listed folder creates the folder and also satisfies the
        // later search for the desktop dialog, so a failing case can fail for want of a resource
        // directory alone.
        for (const std::string& d : cases[i].dirs)
            tree.dir.write("apps/shop/" + d + "/main.html", "<p>");
        qortest::AskRecorder ask;
        Manifest manifest;
        ASSERT_TRUE(read_manifest(path, manifest, ask));
        ApplicationDirs dirs;
        const bool ok = locate_application(path, manifest, cases[i].model, cases[i].code, dirs, ask);
        EXPECT_EQ(ok, !cases[i].want.empty()) << "case " << i;
        if (!ok) {
            const std::string base = tree.m() + "/shop/";
            EXPECT_EQ(ask.alerts(),
                      std::vector<std::string>{"Resource directory does not exist, please provide\n" + base +
                                               cases[i].model + ",\n" + base + cases[i].code +
                                               " or\ndefault"})
                << "case " << i;
            // A refused resource directory must leave nothing behind: the flash directory is made
            // after that choice, not before.
            EXPECT_FALSE(isDirectory(tree.m() + "/flash")) << "case " << i;
            continue;
        }
        EXPECT_EQ(dirs.resources, tree.m() + "/shop/" + cases[i].want) << "case " << i;
        EXPECT_EQ(dirs.base, tree.m() + "/shop") << "case " << i;
        // The flash directory lies beside the application's folder, as M/flash/shop, and not
        // within it.
        EXPECT_EQ(dirs.flash, tree.m() + "/flash/shop") << "case " << i;
        EXPECT_EQ(dirs.desktop, dirs.resources + "/main.html") << "case " << i;
        EXPECT_EQ(dirs.stylesheet, dirs.resources + "/app.css") << "case " << i;
        EXPECT_TRUE(isDirectory(dirs.flash)) << "case " << i;
    }
}

TEST(Manifest, FlashDirectoryAndDesktopDialog)
{
    Tree tree;
    const std::string path = tree.manifest(kJson);
    // The default folder has to exist, so that the resource directory is found and the search
    // fails later, at the missing main.html.
    tree.dir.write("apps/shop/default/other.html", "<p>");
    qortest::AskRecorder ask;
    Manifest manifest;
    ASSERT_TRUE(read_manifest(path, manifest, ask));
    ApplicationDirs dirs;
    // the flash directory is made before the dialog is looked for
    EXPECT_FALSE(locate_application(path, manifest, "K480", "", dirs, ask));
    EXPECT_EQ(ask.alerts(),
              std::vector<std::string>{"File " + tree.m() + "/shop/default/main.html not found\n"});
    EXPECT_TRUE(isDirectory(tree.m() + "/flash/shop"));

    // a file where the flash directory belongs
    Tree blocked;
    const std::string blockedPath = blocked.manifest(kJson);
    blocked.dir.write("apps/shop/default/main.html", "<p>");
    blocked.dir.write("apps/flash", "not a directory");
    qortest::AskRecorder ask2;
    // The manifest read from the first tree serves here as well, because both trees hold the same
    // text. A recorder of its own keeps the earlier alert out of the count below.
    EXPECT_FALSE(locate_application(blockedPath, manifest, "K480", "", dirs, ask2));
    ASSERT_EQ(ask2.alerts().size(), 1u);
    // rfind with position 0 can match at the start alone, so this is a prefix test; whatever
    // follows the path is left open.
    EXPECT_EQ(ask2.alerts()[0].rfind("Cannot create directory " + blocked.m() + "/flash", 0), 0u);
}

TEST(Manifest, Values)
{
    Tree tree;
    Manifest manifest{"shop", "1.2", "main.html"};
    const std::string base = tree.m() + "/shop";
    std::map<std::string, std::string> values = application_values(manifest, base);
    // Comparing the whole map shows that absent configuration files add no key at all, not even
    // one with an empty value.
    EXPECT_EQ(values,
              (std::map<std::string, std::string>{
                  {"hb_appId", "shop"}, {"hb_appVersion", "1.2"}, {"hb_terminalSerialNo", "00000000000"}}));
    tree.dir.write("apps/shop/confApp.json", "{\"a\":1}\n");
    tree.dir.write("apps/shop/confOwner.json", "");
    // The files were written after the first call, so this one has to look at the directory again.
    values = application_values(manifest, base);
    EXPECT_EQ(values["hb_confApp"], "{\"a\":1}\n");
    // An empty file still yields its key. count is used because operator[] would insert a missing
    // key and hide the difference.
    EXPECT_EQ(values.count("hb_confOwner"), 1u);
    EXPECT_EQ(values["hb_terminalSerialNo"], "00000000000");
}

// A title that already has a part in brackets comes back unchanged, whether that part is the
// suffix itself or other text, so applying the function twice gives the same result as once.
TEST(Manifest, TitleSuffixOnce)
{
    EXPECT_EQ(app_mode_title("K480"), "K480 (HB App Mode)");
    EXPECT_EQ(app_mode_title(app_mode_title("K480")), "K480 (HB App Mode)");
    EXPECT_EQ(app_mode_title("K480 (test)"), "K480 (test)");
}

} // namespace
