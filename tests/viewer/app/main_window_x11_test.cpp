/*
 * Drives the viewer's main window through its menu, buttons, inputs and callbacks, and checks what
 * ends up in the viewer record, the widgets and the settings file. The tests share a fixture that
 * opens the window on the sample terminal with region 0. Questions to the user are answered inside
 * the process: messages and alerts collect in ask, and the file chooser's answer comes from the
 * function given to set_file_asker, which has to be in place before the callback that asks.
 * Settings meant to last are read back through a new IniFile, so a value held only in memory does
 * not pass for a saved one.
 */
#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/manual_clock.h"
#include "support/gui/gui_test_support.h"
#include "viewer/app/button_images.h"
#include "viewer/app/config_file.h"
#include "viewer/app/device_window.h"
#include "viewer/app/file_chooser.h"
#include "viewer/app/main_window.h"
#include "viewer/app/open_request.h"
#include "viewer/app/terminal_connect.h"
#include "viewer/app/viewer.h"
#include "viewer/files/region_view.h"
#include "viewer/files/viewer_settings.h"
#include "viewer/tools/console.h"
#include "viewer/tools/dat_file_editor.h"
#include "viewer/tools/value_editor.h"
#include "viewer_x11_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/x.H>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::ViewerWindowTest;

// A window on the sample terminal with its region 0; dialogs show as groups in region groups.
class MainWindowTest : public ViewerWindowTest {
protected:
    // Nothing follows the call, so its return value is dropped. A fixture that goes on after it
    // has to test the value and return, because leaving the helper does not leave SetUp.
    void SetUp() override { setUpOnTheSampleTerminal(); }
    // The dialog group shown in a region (each show replaces the one before), null when none.
    Fl_Widget* dialogOf(int index)
    {
        // The region must have a group. The pointer is borrowed from that group, and the next show
        // in the region replaces the widget, so it is not to be followed after that.
        return viewer.regions[index].group->children() ? viewer.regions[index].group->child(0) : nullptr;
    }
};

// Flattens the menu into label, shortcut and callback number and compares these in order, so that
// an entry moved, renamed or renumbered fails at its own place.
TEST_F(MainWindowTest, MenuEntries)
{
    struct Entry {
        std::string label;
        int shortcut;
        // The item's user data, an integer carried in a pointer. The other tests pass the kMenu
        // constants to menu_cb in the same form.
        intptr_t number;
    };
    std::vector<Entry> entries;
    const Fl_Menu_Item* items = viewer.main_menu->menu();
    std::vector<std::string> path;
    // FLTK keeps the menu as one flat array: a submenu title opens a level, an item without a
    // label closes it, and size() counts these closing items too.
    for (int i = 0; i < viewer.main_menu->size(); ++i) {
        const Fl_Menu_Item& item = items[i];
        if (!item.label()) {
            // The last item without a label closes the menu bar itself, when no title is open any
            // more; pop_back on the empty vector would be undefined.
            if (!path.empty())
                path.pop_back();
            continue;
        }
        if (item.submenu()) {
            path.push_back(item.label());
            continue;
        }
        // Only the innermost title goes before the label: "&Quit" while "&File" is open gives
        // "&File/&Quit". The entry has to stand inside a submenu, since back() needs an open
        // title.
        entries.push_back({path.back() + "/" + item.label(), item.shortcut(),
                           reinterpret_cast<intptr_t>(item.user_data())});
    }
    // The numbers are part of the callback's contract and do not follow the menu order:
    // Performance has 5 but stands after 8.
    const std::vector<Entry> want = {
        {"&File/Select Device", 0, 0},
        {"&File/Load &Configuration", FL_CTRL + 'c', 1},
        {"&File/Load &HTML", FL_CTRL + 'h', 2},
        {"&File/Load &Application", FL_CTRL + 'a', 3},
        {"&File/&Quit", FL_CTRL + 'q', 4},
        {"&Tools/&Value editor", FL_CTRL + 'e', 6},
        {"&Tools/&Data file editor", FL_CTRL + 'd', 7},
        {"&Tools/&JavaScript console", FL_CTRL + 'j', 8},
        {"&Tools/&Performance", FL_CTRL + 'p', 5},
        {"&Tools/Debug &logs", FL_CTRL + 'l', 10},
        {"&Help/About", 0, 9},
    };
    // Ends the test on a different count, because the loop below indexes entries by the size of
    // want.
    ASSERT_EQ(entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(entries[i].label, want[i].label) << "entry " << i;
        EXPECT_EQ(entries[i].shortcut, want[i].shortcut) << "entry " << i;
        EXPECT_EQ(entries[i].number, want[i].number) << "entry " << i;
    }
}

TEST_F(MainWindowTest, AboutAndPerformance)
{
    viewer.device_path = "/d/k.def";
    viewer.config_path = "/c/gui.ini";
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuAbout)));
    // The four marks are seconds and nanoseconds, and a printed time is the gap to the mark
    // before: 5 ms from start to css, 7 - 5 = 2 ms to html, 20 - 7 = 13 ms to draw.
    viewer.pc_statistics.start = {10, 0};
    viewer.pc_statistics.css = {10, 5000000};
    viewer.pc_statistics.html = {10, 7000000};
    viewer.pc_statistics.draw = {10, 20000000};
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuPerformance)));
    // Comparing the whole list also checks the order of the two messages and that no other one was
    // shown.
    EXPECT_EQ(ask.shown,
              (std::vector<std::string>{
                  "message: panelscope version 2.20.1\n\nDevice: /d/k.def\nConfig: /c/gui.ini",
                  "message: **** Statistics ****\nPC:\n   CSS\t5ms\n   HTML\t2ms\n   Draw\t13ms\n"}));
}

// Escape reaches the window as a shortcut and is ignored (a close would end this process).
TEST_F(MainWindowTest, EscapeNeverCloses)
{
    qorgui::EventDriver(viewer.main_window).key_down(FL_Escape, "\033");
    // Handles what is still pending, so that a close set off by the key would have happened before
    // the window is looked at.
    Fl::check();
    EXPECT_TRUE(viewer.main_window->shown());
    EXPECT_TRUE(viewer.main_window->visible());
}

// Follows one region through loading by Enter, reloading and an empty path, then switches to a
// second region to see that the shared input and output fields are saved and refilled.
TEST_F(MainWindowTest, DialogPathInputAndRegionChooser)
{
    const std::string page = dir.write("dlg/page.html", "<p>x</p>");
    viewer.dialog_path_input->value(page.c_str());
    // The key has to arrive at the path input for Enter to load, so the input takes the focus
    // first.
    viewer.dialog_path_input->take_focus();
    qorgui::EventDriver driver(viewer.main_window);
    driver.key_down(FL_KP_Enter, "\r"); // keypad Enter does not load
    EXPECT_EQ(viewer.regions[0].url, "");
    EXPECT_EQ(dialogOf(0), nullptr);
    driver.key_down(FL_Enter, "\r");
    EXPECT_EQ(viewer.regions[0].url, page);
    EXPECT_EQ(viewer.regions[0].basedir, dir.path() + "/dlg");
    // No answer has come yet, which the region holds as the text "None" and not as an empty
    // string.
    EXPECT_EQ(viewer.regions[0].result, "None");
    ASSERT_NE(dialogOf(0), nullptr);
    const Fl_Widget* first = dialogOf(0);
    EXPECT_EQ(first->x(), viewer.display_group->x());
    EXPECT_EQ(first->w(), viewer.display_group->w());

    // the reload button shows it again, a new dialog group in place of the old one
    viewer.reload_button->do_callback();
    EXPECT_EQ(viewer.regions[0].group->children(), 1);
    EXPECT_TRUE(ask.shown.empty());

    // an empty path shows nothing and clears the base directory
    viewer.dialog_path_input->value("");
    viewer.reload_button->do_callback();
    EXPECT_EQ(viewer.regions[0].basedir, "");

    // choosing a region stores the input and result of the old one and shows the new one's
    viewer.regions.resize(2);
    // The id differs from the index on purpose: the chooser shows 7, while current_region below
    // becomes 1, the index.
    viewer.regions[1].id = 7;
    viewer.regions[1].url = "/x/other.html";
    viewer.regions[1].result = "{\"result\":3}";
    viewer.region_chooser->add("7");
    // Only put into the field, not loaded. Finding it in region 0 afterwards shows that the switch
    // itself stored it.
    viewer.dialog_path_input->value("/kept.html");
    viewer.result_output->value("5");
    viewer.region_chooser->value(1);
    // Setting the value of an FLTK choice does not run its callback, so the callback is called by
    // hand.
    region_choice_cb(viewer.region_chooser, nullptr);
    EXPECT_EQ(viewer.current_region, 1);
    EXPECT_EQ(viewer.regions[0].url, "/kept.html");
    EXPECT_EQ(viewer.regions[0].result, "5");
    EXPECT_EQ(std::string(viewer.dialog_path_input->value()), "/x/other.html");
    EXPECT_EQ(std::string(viewer.result_output->value()), "{\"result\":3}");
}

TEST_F(MainWindowTest, LoadHtmlLeavesApplicationMode)
{
    // Application mode is set up by hand in its three traces: the flag, the flash directory and
    // the ending of the window label. Loading a page has to undo all three.
    viewer.app_mode = true;
    viewer.app_flash_dir = "/apps/flash";
    viewer.main_window->copy_label("K480 sample terminal (HB App Mode)");
    const std::string page = dir.write("pages/menu.html", "<p>menu</p>");
    // Takes the place of the chooser window: it checks the question and returns the page as the
    // chosen file.
    set_file_asker([&](const FileQuestion& question) {
        EXPECT_EQ(question.directory, ".");
        EXPECT_EQ(question.preset, "");
        EXPECT_STREQ(question.filter, "HTML file\t*.{html,tmpl}\n");
        EXPECT_STREQ(question.title, "Load HTML file");
        EXPECT_FALSE(question.save);
        return std::optional<std::string>(page);
    });
    viewer.browse_button->do_callback();
    // The asker holds references to locals of this test, so it is taken out before they go.
    set_file_asker(nullptr);
    EXPECT_FALSE(viewer.app_mode);
    EXPECT_EQ(viewer.app_flash_dir, "");
    EXPECT_STREQ(viewer.main_window->label(), "K480 sample terminal");
    EXPECT_EQ(std::string(viewer.dialog_path_input->value()), page);
    EXPECT_EQ(viewer.regions[0].url, page);
    EXPECT_NE(dialogOf(0), nullptr);
    // Only the folder is remembered, not the file: choosing pages/menu.html stores the path up to
    // "/pages".
    EXPECT_EQ(IniFile(viewer_settings_path()).get("Config", "default_dir", ""), dir.path() + "/pages");
}

// Loads a good device first and a broken one after it, so that the second half can show that the
// good one stays in place.
TEST_F(MainWindowTest, SelectDevice)
{
    // The window takes its width from the device picture, hence the 480 expected below.
    qortest::write_picture(dir, "p.png", 480, 300);
    const std::string def =
        dir.write("wide.def", "[terminal]\nname=Wide\nimage=p.png\n[terminal_display]\nx_pos=0\n");
    set_file_asker([&](const FileQuestion& question) {
        EXPECT_STREQ(question.filter, "Device definition\t*.def\n");
        EXPECT_STREQ(question.title, "Select Device");
        return std::optional<std::string>(def);
    });
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuSelectDevice)));
    set_file_asker(nullptr);
    EXPECT_STREQ(viewer.main_window->label(), "Wide");
    EXPECT_EQ(viewer.main_window->w(), 480);
    EXPECT_EQ(viewer.device_path, def);
    EXPECT_EQ(IniFile(viewer_settings_path()).get("Config", "default_device", ""), def);

    // a device that does not load is told and neither taken nor remembered
    const std::string bad = dir.write("bad.def", "[terminal\n");
    set_file_asker([&](const FileQuestion&) { return std::optional<std::string>(bad); });
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuSelectDevice)));
    set_file_asker(nullptr);
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{bad + ": Syntax error in line 1"});
    // Label, path and stored default are still those of wide.def; a device taken halfway would
    // show in one of them.
    EXPECT_STREQ(viewer.main_window->label(), "Wide");
    EXPECT_EQ(viewer.device_path, def);
    EXPECT_EQ(IniFile(viewer_settings_path()).get("Config", "default_device", ""), def);
}

TEST_F(MainWindowTest, DebugLogs)
{
    const std::string path = dir.path() + "/debug.log";
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGui);
    ASSERT_TRUE(start_debug_log(viewer, path));
    // The mask tells whether a log is running: 255 after the start, 0 again after the stop.
    EXPECT_EQ(qorhtml::dbgLogGuiMask.load(), 255);
    qorhtml::dbgLog("panelscope", 1, qorhtml::kLogDebug, "into the file\n");
    // The log is stopped before its file is read, so the check does not depend on an open file
    // having been flushed.
    stop_debug_log(viewer);
    EXPECT_EQ(qorhtml::dbgLogGuiMask.load(), 0);
    EXPECT_NE(qortest::readFile(path).find("into the file"), std::string::npos);
    // the folder is kept in memory only, until another setting is saved
    EXPECT_EQ(viewer_settings().get("Config", "default_png_dir", ""), dir.path());
    // A new IniFile reads what is on disk. The fallback "unsaved" comes back because the key is
    // not there, while viewer_settings() above already has the folder.
    EXPECT_EQ(IniFile(viewer_settings_path()).get("Config", "default_png_dir", "unsaved"), "unsaved");

    // The folder does not exist, so the file cannot be created: the start returns false and tells
    // the user with a message.
    EXPECT_FALSE(start_debug_log(viewer, dir.path() + "/no/such/debug.log"));
    EXPECT_EQ(ask.shown.back(), "message: Cannot create " + dir.path() + "/no/such/debug.log\n");

    // the toggle entry is cleared again when no file is chosen
    set_file_asker([](const FileQuestion&) { return std::optional<std::string>(); });
    // The entry is found by its callback number, so a change of its label or place does not matter
    // here.
    const Fl_Menu_Item* logs = nullptr;
    for (int i = 0; i < viewer.main_menu->size(); ++i)
        if (viewer.main_menu->menu()[i].user_data() == reinterpret_cast<void*>(intptr_t(kMenuDebugLogs)))
            logs = &viewer.main_menu->menu()[i];
    ASSERT_NE(logs, nullptr);
    viewer.main_menu->value(logs);
    // FLTK switches a toggle item before it runs the callback. The callback is called directly
    // here, so the item is set by hand, and the cast is needed because menu() returns const items.
    const_cast<Fl_Menu_Item*>(logs)->set();
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuDebugLogs)));
    EXPECT_FALSE(logs->value());
    set_file_asker(nullptr);
}

// The Tools entries make their windows on first use; the value editor starts with the current
// region's values and follows the region chooser.
TEST_F(MainWindowTest, ToolWindows)
{
    // Set before the editor is opened, because that is when its table is first filled from the
    // current region.
    viewer.regions[0].values = {{"amount", "12"}};
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuValueEditor)));
    ASSERT_NE(value_editor(), nullptr);
    EXPECT_TRUE(value_editor()->window->shown());
    std::map<std::string, std::string> rows;
    EXPECT_TRUE(take_editor_values(rows));
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"amount", "12"}}));
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuConsole)));
    ASSERT_NE(console(), nullptr);
    EXPECT_TRUE(console()->window->shown());
    menu_cb(viewer.main_menu, reinterpret_cast<void*>(intptr_t(kMenuDataFileEditor)));
    ASSERT_NE(data_file_editor(), nullptr);
    EXPECT_TRUE(data_file_editor()->window->shown());

    // The edit is only in the table so far; region 0 still holds amount 12 until the chooser
    // callback runs.
    show_editor_values({{"amount", "13"}, {"tip", "1"}}); // as if typed into the table
    viewer.regions.resize(2);
    viewer.regions[1].id = 1;
    viewer.regions[1].values = {{"other", "x"}};
    viewer.region_chooser->add("1");
    viewer.region_chooser->value(1);
    // The table has to go into the region being left before it is filled from the chosen one. The
    // other way round, the typed rows would be lost.
    region_choice_cb(viewer.region_chooser, nullptr);
    EXPECT_EQ(viewer.regions[0].values, (std::map<std::string, std::string>{{"amount", "13"}, {"tip", "1"}}));
    EXPECT_TRUE(take_editor_values(rows));
    // rows still held amount from the call above, so this also shows that take_editor_values
    // replaces the map and does not merge into it.
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"other", "x"}}));
}

// Nothing listens at the address: the alert, the red cross, the address remembered.
TEST_F(MainWindowTest, ConnectWhereNothingListens)
{
    connect_to_terminal(viewer, "127.0.0.1:9");
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to connect to 127.0.0.1:9"});
    EXPECT_FALSE(viewer.terminal_connected);
    EXPECT_EQ(viewer.connect_button->image(), button_image(ButtonImage::TerminalCross));
    // The address is saved although the connection failed, so the address dialog can offer it the
    // next time.
    EXPECT_EQ(IniFile(viewer_settings_path()).get("Config", "default_terminal", ""), "127.0.0.1:9");
}

// The address dialog: typed address and Enter connect; Cancel and the window button do not.
TEST_F(MainWindowTest, AddressDialog)
{
    // The dialog is to open with this stored address, which the handler below copies out through
    // preset.
    viewer_settings().set("Config", "default_terminal", "10.0.0.1");
    std::string preset;
    // The handler has to be in place before the button callback, because the checks after that
    // callback expect the dialog to have been answered already.
    qortest::when_shown([&] { return viewer.address_dialog; },
                        [&](Fl_Window* dialog) {
                            // The cast relies on the order of the dialog's children: the input is
                            // the first, and Cancel, used further down, the second.
                            auto* input = static_cast<Fl_Input*>(dialog->child(0));
                            preset = input->value();
                            EXPECT_EQ(viewer.connect_button->image(),
                                      button_image(ButtonImage::TerminalTick)); // while it asks
                            // Cleared first, or the typed characters would be added to the stored
                            // address.
                            input->value("");
                            input->take_focus();
                            qorgui::EventDriver driver(dialog);
                            for (char c : std::string("127.0.0.1:9"))
                                driver.key_down(c, std::string(1, c));
                            driver.key_down(FL_Enter, "\r");
                        });
    viewer.connect_button->do_callback();
    EXPECT_EQ(preset, "10.0.0.1");
    EXPECT_EQ(viewer.terminal_address_text, "127.0.0.1:9");
    EXPECT_EQ(ask.alerts(), std::vector<std::string>{"Failed to connect to 127.0.0.1:9"});
    EXPECT_EQ(viewer.connect_button->image(), button_image(ButtonImage::TerminalCross));

    qortest::when_shown([&] { return viewer.address_dialog; },
                        [](Fl_Window* dialog) {
                            static_cast<Fl_Button*>(dialog->child(1))->do_callback(); // Cancel
                        });
    viewer.connect_button->do_callback();
    qortest::when_shown([&] { return viewer.address_dialog; },
                        [](Fl_Window* dialog) { qortest::send_close_request(fl_xid(dialog)); });
    viewer.connect_button->do_callback();
    // Still the one alert of the first try, so neither Cancel nor closing the window led to an
    // attempt to connect.
    EXPECT_EQ(ask.alerts().size(), 1u);
    EXPECT_FALSE(viewer.terminal_connected);
    // The tick shown while the dialog asks has given way to the cross again.
    EXPECT_EQ(viewer.connect_button->image(), button_image(ButtonImage::TerminalCross));
}

// open_request shows the dialog in every region of the id that has a group; paths count from the
// working directory.
TEST_F(MainWindowTest, OpenRequest)
{
    const std::string page = dir.write("page.html", "<p>x</p>");
    viewer.regions.resize(3);
    viewer.regions[1].id = 2; // a record left without a group by a bad layout line
    viewer.regions[2].id = 0;
    // Between begin() and end() FLTK adds new widgets to this group, which then owns them and
    // deletes them with itself.
    viewer.display_group->begin();
    viewer.regions[2].group = new Fl_Group(viewer.display_group->x(), viewer.display_group->y(), 10, 10);
    // The constructor of a group makes it the current one, so it has to be closed before the
    // display group is; otherwise later widgets would land in it.
    viewer.regions[2].group->end();
    viewer.display_group->end();
    const std::string two = "2";
    open_request(viewer, nullptr, nullptr, &two, &page);
    // Without a group nothing is shown, and the record is not given the path either.
    EXPECT_EQ(viewer.regions[1].url, "");
    // Read as the number 0 in spite of the blank before it and the letter after it, so both
    // regions with id 0 get the page.
    const std::string zero = " 0x";
    open_request(viewer, nullptr, nullptr, &zero, &page);
    EXPECT_EQ(viewer.regions[0].url, page);
    EXPECT_EQ(viewer.regions[2].url, page);
    EXPECT_NE(dialogOf(0), nullptr);
    EXPECT_NE(dialogOf(2), nullptr);
    // The dialog takes the width of its own region's group, 10 here, and not that of the display.
    EXPECT_EQ(dialogOf(2)->w(), 10);

    const std::string config = "gui.ini";
    // A null pointer leaves that part out of the request: this one carries only the configuration.
    open_request(viewer, nullptr, &config, nullptr, nullptr);
    EXPECT_EQ(viewer.config_path, qorhtml::currentDir() + "/gui.ini");
    EXPECT_EQ(IniFile(viewer_settings_path()).get("Config", "default_config", ""), viewer.config_path);
}

// Every 5 s a changed dialog or test-data file shows its region again, quietly.
TEST_F(MainWindowTest, ReloadTimer)
{
    // Time passes only through advance(), so the 5 s periods need no waiting and the number of
    // timer runs can be checked.
    qorgui::ManualClock clock;
    const std::string page = dir.write("page.html", "<p>x</p>");
    take_dialog_path(viewer, page);
    const Fl_Widget* shown = dialogOf(0);
    // The first round is called by hand with nothing changed; the later ones come from the clock.
    reload_timer_cb(&viewer);
    EXPECT_EQ(dialogOf(0), shown); // unchanged: not shown again
    // Access and modification time, in this order, both set to a fixed value, so that the change
    // is seen however fast the test runs.
    struct timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.write("page.dat", "").c_str(), later, 0), 0);
    EXPECT_EQ(clock.advance(5000), 1);
    EXPECT_NE(dialogOf(0), shown);
    const int64_t stamp = viewer.regions[0].stamp;
    // Strictly greater: a stamp made of the data file's seconds alone would fail.
    EXPECT_GT(stamp, int64_t{2000000000});
    // gone: shown again, without an alert
    ::unlink(page.c_str());
    EXPECT_EQ(clock.advance(5000), 1);
    // The stamp drops to 0 although page.dat is still there, so a missing page outweighs its test
    // data.
    EXPECT_EQ(viewer.regions[0].stamp, 0);
    EXPECT_TRUE(ask.shown.empty());
}

} // namespace
