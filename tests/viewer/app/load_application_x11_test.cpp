/*
 * Drives load_application() on a live viewer window, with manifests and dialog files that each
 * test writes below one directory. The fixture loads a two-region layout and records the plain
 * window title; a test then loads a manifest and reads the outcome back from the shared viewer
 * object, from the alerts collected by ask and, in one test, from the messages a fake display
 * received. Regions are looked up by id through find_region_index, since an id need not equal its
 * position in viewer.regions.
 */
#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "ipc/json.h"
#include "service/fake_display.h"
#include "support/gui/gui_test_support.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/load_application.h"
#include "viewer/app/main_window.h"
#include "viewer/app/terminal_connect.h"
#include "viewer/app/viewer.h"
#include "viewer/app/viewer_hooks.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"
#include "viewer_x11_support.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using Values = std::map<std::string, std::string>;

// Yields false for a missing path as well as for a plain file, because a failing stat ends the
// expression early.
bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The sample terminal (model K480) with two regions, 0 below 1; an application tree "shop" beside
// its manifests in <dir>/apps.
class LoadApplicationTest : public qortest::ViewerWindowTest {
protected:
    // The title is read before any test loads an application, so it is the suffix-free baseline
    // that later checks extend. If the base setup fails, nothing below runs, and title and apps
    // stay empty.
    void SetUp() override
    {
        if (!setUpOnTheSampleTerminal())
            return;
        // Region 1 runs from row 0 to row 39 and region 0 starts at row 40; -1 leaves an edge at
        // the end of the screen.
        read_config_file(viewer, dir.write("conf/gui.ini", "[layout]\n1=0 0 -1 39\n0=0 40 -1 -1\n"));
        title = viewer.main_window->label();
        apps = qorhtml::joinPath(dir.path(), "apps");
        dir.write("apps/shop/default/desk.html", "<html><body>default <?var hb_appId?></body></html>");
        dir.write("apps/shop.mft",
                  R"({"application":{"id":"shop","version":"1.2"},"desktop":{"file":"desk.html"}})");
    }
    // Also used to build expected paths that are not manifests, such as the resource directories
    // named in alerts.
    std::string manifest(const std::string& name) const { return qorhtml::joinPath(apps, name); }
    std::string title;
    std::string apps;
};

// A JSON manifest: application mode with one title suffix, region 0 chosen, its values seeded,
// the flash directory made, the desktop dialog shown from the resource directory.
TEST_F(LoadApplicationTest, RunsTheDesktopDialog)
{
    dir.write("apps/shop/confApp.json", "{\"tax\":19}\n");
    // Both regions get a value beforehand: "kept" in region 1 must survive the load, while "old"
    // in region 0 must be gone afterwards.
    viewer.regions[find_region_index(viewer.regions, 1)].values["kept"] = "1";
    viewer.regions[find_region_index(viewer.regions, 0)].values["old"] = "gone";
    load_application(viewer, manifest("shop.mft"));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>());
    EXPECT_TRUE(viewer.app_mode);
    EXPECT_EQ(std::string(viewer.main_window->label()), title + " (HB App Mode)");
    EXPECT_EQ(viewer_settings().get("Config", "default_dir", ""), apps);

    const int index = find_region_index(viewer.regions, 0);
    EXPECT_EQ(viewer.current_region, index);
    EXPECT_EQ(viewer.region_chooser->value(), index);
    const std::string desktop = qorhtml::joinPath(apps, "shop/default/desk.html");
    EXPECT_EQ(std::string(viewer.dialog_path_input->value()), desktop);
    EXPECT_EQ(std::string(viewer.result_output->value()), "None");
    const RegionView& region = viewer.regions[index];
    EXPECT_EQ(region.url, desktop);
    EXPECT_EQ(region.basedir, qorhtml::dirName(desktop));
    // The whole map is compared, so a leftover "old" or an unexpected extra key would fail. The
    // configuration text arrives byte for byte, including its final newline.
    EXPECT_EQ(region.values, (Values{{"hb_appId", "shop"},
                                     {"hb_appVersion", "1.2"},
                                     {"hb_terminalSerialNo", "00000000000"},
                                     {"hb_confApp", "{\"tax\":19}\n"}}));
    EXPECT_EQ(viewer.regions[find_region_index(viewer.regions, 1)].values, (Values{{"kept", "1"}}));
    EXPECT_EQ(viewer.app_resource_dir, qorhtml::dirName(desktop));
    EXPECT_EQ(viewer.app_flash_dir, qorhtml::joinPath(apps, "flash/shop"));
    // The test itself never creates this directory, so its existence shows that loading made it.
    EXPECT_TRUE(isDirectory(viewer.app_flash_dir));
    ASSERT_NE(region.group, nullptr);
    EXPECT_EQ(region.group->children(), 1) << "the desktop dialog replaced the region's box";
    // the hooks now answer for the application
    HookUser user{&viewer, nullptr};
    const qorhtml::ExtContext hooks = viewer_hook_table();
    EXPECT_EQ(hooks.getAppDir(&user), viewer.app_flash_dir);
    EXPECT_EQ(hooks.getModuleDir(&user), qorhtml::joinPath(apps, "shop/modules"));

    // loaded again: still one suffix; File/Load HTML leaves the mode
    load_application(viewer, manifest("shop.mft"));
    EXPECT_EQ(std::string(viewer.main_window->label()), title + " (HB App Mode)");
    // The page is the same one the application showed; only the way of loading it differs, and
    // that alone must end the mode and restore the title.
    load_html_file(viewer, desktop);
    EXPECT_FALSE(viewer.app_mode);
    EXPECT_EQ(std::string(viewer.main_window->label()), title);
}

// The application's style sheet is that of every dialog of it: the local dialog draws with it, and
// the dialog mirrored on the terminal names it and carries its text.
TEST_F(LoadApplicationTest, TheApplicationsStyleSheetHereAndOnTheTerminal)
{
    // The sheet lies beside desk.html in the resource directory; its returned path is what the
    // configuration and the sent form must name.
    const std::string sheet = dir.write("apps/shop/default/app.css", "body { background-color: #00ff00 }\n");
    install_terminal_transport(viewer);
    std::string host;
    // the terminal keeps the dialog open: no answer, nothing sent again
    const auto fake =
        qortest::FakeDisplay::onOwnLoopback(5900, R"({"action":"form","steps":[{"none":true}]})", host);
    ASSERT_TRUE(fake);
    connect_to_terminal(viewer, host);
    ASSERT_TRUE(viewer.terminal_connected);
    load_application(viewer, manifest("shop.mft"));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>());
    EXPECT_EQ(viewer.config.stylesheet, sheet);

    // Declared outside the lambda so that the matching message is still available once the wait
    // ends; each parse replaces the previous content.
    qoripc::JSObject form;
    ASSERT_TRUE(qortest::wait_until([&] {
        // Other messages may be recorded too, so every poll scans from the start and stops at the
        // first one whose action is "form".
        for (const auto& record : fake->records()) {
            form.parse(record.payload.c_str());
            if (static_cast<const qoripc::JSObject&>(form)("action").getString() == "form")
                return true;
        }
        return false;
    }));
    const qoripc::JSObject& sent = form;
    EXPECT_EQ(sent("css").getString(), sheet);
    EXPECT_EQ(sent("cssdata").getString(), "body { background-color: #00ff00 }\n");

    const RegionView& region = viewer.regions[find_region_index(viewer.regions, 0)];
    // The window must be redrawn before its pixels are read. The probe sits 5 pixels inside the
    // region's corner, on bare page background, where the sheet's #00ff00 shows.
    ASSERT_TRUE(qortest::redraw_and_wait(*viewer.main_window));
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(*viewer.main_window), region.group->x() + 5,
                                      region.group->y() + 5, 0x00ff00));
    // Runs while the fake display still exists, as that local is destroyed only when the test
    // returns.
    disconnect_from_terminal(viewer);
}

// An INI manifest works like the JSON one; the model's directory wins over "default".
TEST_F(LoadApplicationTest, IniManifestAndModelDirectory)
{
    // The fixture already wrote default/desk.html, so both candidates exist and the result shows
    // which one is preferred.
    dir.write("apps/shop/K480/desk.html", "<html><body>model</body></html>");
    dir.write("apps/shop/confOwner.json", "{\"owner\":\"me\"}");
    // The name still ends in .mft, like the JSON manifest, and the application directory follows
    // from id=shop, not from the manifest's file name.
    dir.write("apps/shop.ini.mft", "[application]\nid=shop\nversion=2\n[desktop]\nfile=desk.html\n");
    load_application(viewer, manifest("shop.ini.mft"));
    EXPECT_EQ(ask.alerts(), std::vector<std::string>());
    EXPECT_EQ(viewer.app_resource_dir, qorhtml::joinPath(apps, "shop/K480"));
    EXPECT_EQ(std::string(viewer.dialog_path_input->value()), qorhtml::joinPath(apps, "shop/K480/desk.html"));
    const RegionView& region = viewer.regions[find_region_index(viewer.regions, 0)];
    EXPECT_EQ(region.values.at("hb_appVersion"), "2");
    EXPECT_EQ(region.values.at("hb_confOwner"), "{\"owner\":\"me\"}");
    // Without a confApp.json the key is absent altogether, not present with an empty value.
    EXPECT_EQ(region.values.count("hb_confApp"), 0u);
}

// Failures: one alert each, application mode and the suffix stay on.
TEST_F(LoadApplicationTest, FailuresLeaveAppModeOn)
{
    struct Case {
        const char* name;
        const char* text; // null: no file
        std::string alert;
    };
    // Each case stops at a different stage: no file, no desktop entry, unparsable text, no
    // resource directory, no dialog file. For id "other" none of the three candidate directories
    // exists, so the alert lists them all; for "gone.html" the shop has no K480 directory here, so
    // the path falls back to shop/default.
    const std::vector<Case> cases = {
        {"none.mft", nullptr, "File " + manifest("none.mft") + " does not exist"},
        {"nodesk.mft", "{\"application\":{\"id\":\"shop\"}}",
         "The manifest lacks an HTML dialog for the desktop"},
        {"bad.mft", "[application\nid=shop\n",
         "Cannot read manifest " + manifest("bad.mft") + ",\nfile cannot be read or contains errors"},
        {"other.mft", "{\"application\":{\"id\":\"other\"},\"desktop\":{\"file\":\"d.html\"}}",
         "Resource directory does not exist, please provide\n" + manifest("other/K480") + ",\n" +
             manifest("other/240x320C15T") + " or\ndefault"},
        {"missing.mft", "{\"application\":{\"id\":\"shop\"},\"desktop\":{\"file\":\"gone.html\"}}",
         "File " + manifest("shop/default/gone.html") + " not found\n"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].text)
            dir.write(std::string("apps/") + cases[i].name, cases[i].text);
        // Empties the record so that the comparison below sees this case's alerts alone and proves
        // there is exactly one.
        ask.shown.clear();
        load_application(viewer, manifest(cases[i].name));
        EXPECT_EQ(ask.alerts(), std::vector<std::string>({cases[i].alert})) << "case " << i;
        // The mode is not reset between cases: the first shows it being switched on, the later
        // ones that a further failure leaves it on.
        EXPECT_TRUE(viewer.app_mode) << "case " << i;
        EXPECT_EQ(std::string(viewer.main_window->label()), title + " (HB App Mode)") << "case " << i;
    }

    // a layout without region 0
    read_config_file(viewer, dir.write("conf/one.ini", "[layout]\n1=0 0 -1 -1\n"));
    // Switched off by hand so that the final check shows this load turning it on again, although
    // it has no region to use.
    viewer.app_mode = false;
    ask.shown.clear();
    load_application(viewer, manifest("shop.mft"));
    // Must stop the test when there is no alert, because back() on an empty vector is undefined.
    // Only the last alert is compared, so earlier ones are allowed.
    ASSERT_FALSE(ask.alerts().empty());
    EXPECT_EQ(ask.alerts().back(),
              "Region 0 does not exist. Please update the configuration or select another one");
    EXPECT_TRUE(viewer.app_mode);
}

} // namespace
