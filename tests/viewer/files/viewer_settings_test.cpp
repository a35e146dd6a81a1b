/*
 * Checks where the viewer keeps its settings, how they are loaded and how they are saved.
 * viewer_settings_path picks the file from environment variables; load_viewer_settings reads a
 * given path into an IniFile and asks the user when a line cannot be parsed; save_settings_file
 * writes it back and makes missing folders. viewer_settings and save_viewer_settings work on one
 * object shared by the whole process, which is read at its first use, so that test needs a fresh
 * process and must set the environment beforehand.
 */
#include "../ask_recorder.h"
#include "common/base/ini_file.h"
#include "support/fresh_process.h"
#include "support/test_support.h"
#include "viewer/files/viewer_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

using namespace panelscope;

namespace {

// Sets or unsets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // A null value unsets the variable, which the path test needs to tell "unset" from "empty".
    void set(const char* name, const char* value)
    {
        // Only the first call for a name saves the old value; a later one would otherwise record
        // the value this guard itself had set.
        if (saved_.find(name) == saved_.end()) {
            const char* old = std::getenv(name);
            // The text is copied because the pointer from getenv may stop being valid once the
            // variable changes.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard()
    {
        // A variable that was unset before is unset again, not left as an empty string.
        for (const auto& entry : saved_) {
            if (entry.second)
                ::setenv(entry.first.c_str(), entry.second->c_str(), 1);
            else
                ::unsetenv(entry.first.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(ViewerSettings, Path)
{
    struct Case {
        const char* appdata;
        const char* xdg;
        const char* home;
        std::string want;
    };
    // APPDATA comes first, then XDG_CONFIG_HOME, then .config under HOME. An empty variable counts
    // as unset, and a relative XDG_CONFIG_HOME is passed over. Under APPDATA the file lies
    // directly in the folder, with no panelscope folder between.
    const Case cases[] = {
        {"/win/AppData", "/xdg", "/home/u", "/win/AppData/panelscope.ini"},
        {nullptr, "/xdg", "/home/u", "/xdg/panelscope/panelscope.ini"},
        {"", "/xdg", "/home/u", "/xdg/panelscope/panelscope.ini"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/panelscope/panelscope.ini"},
        {nullptr, "", "/home/u", "/home/u/.config/panelscope/panelscope.ini"},
        {nullptr, "relative/xdg", "/home/u", "/home/u/.config/panelscope/panelscope.ini"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Declared inside the loop, so the old environment is back before the next case starts.
        EnvGuard env;
        env.set("APPDATA", cases[i].appdata);
        env.set("XDG_CONFIG_HOME", cases[i].xdg);
        env.set("HOME", cases[i].home);
        EXPECT_EQ(viewer_settings_path(), cases[i].want) << "case " << i;
    }
    // without HOME the user's home from the password database
    EnvGuard env;
    env.set("APPDATA", nullptr);
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("HOME", nullptr);
    const std::string path = viewer_settings_path();
    const std::string tail = "/.config/panelscope/panelscope.ini";
    // Has to stop the test on failure: the sizes are unsigned, and the subtraction below would
    // wrap for a shorter path.
    ASSERT_GT(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
}

TEST(ViewerSettings, MissingFileStartsEmptyAndTheFirstSaveMakesTheFolders)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/config/panelscope/panelscope.ini";
    qortest::AskRecorder ask;
    std::unique_ptr<IniFile> settings = load_viewer_settings(path, ask);
    EXPECT_TRUE(ask.shown.empty());
    EXPECT_TRUE(settings->sections.empty());
    EXPECT_EQ(settings->get("Config", "default_device", "k480_shape.def"), "k480_shape.def");
    settings->set("Config", "default_device", "/d/k.def");
    ASSERT_TRUE(save_settings_file(*settings));
    EXPECT_EQ(qortest::readFile(path), "[Config]\ndefault_device=/d/k.def\n\n");
    struct stat st;
    ASSERT_EQ(::stat((dir.path() + "/config/panelscope").c_str(), &st), 0);
    // The mask strips the file type bits; the new folder is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // a path below a file cannot be made
    qortest::TempDir other;
    other.write("file", "x");
    // "file" is a regular file, so no folder can be made below it and the save has to report
    // failure.
    IniFile blocked(other.path() + "/file/sub/panelscope.ini", 1);
    EXPECT_FALSE(save_settings_file(blocked));
}

TEST(ViewerSettings, SyntaxErrorQuestion)
{
    const std::string text = "[Config]\ndefault_dir=/d\nbroken line\n";
    struct Case {
        int answer; // -1: closed
        std::string dir;
        std::string file;
    };
    // An answer is the position of the button: 0 for Yes, 1 for No and 2 for Exit, which the death
    // test below uses.
    const Case cases[] = {
        {0, "", ""},      // Yes: empty settings, saved at once
        {1, "/d", text},  // No: what was read stays
        {-1, "/d", text}, // closed: as No
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        qortest::TempDir dir;
        const std::string path = dir.write("panelscope.ini", text);
        qortest::AskRecorder ask;
        // Queued before the load, because the question is asked during that call.
        ask.answers.push_back(cases[i].answer);
        std::unique_ptr<IniFile> settings = load_viewer_settings(path, ask);
        EXPECT_EQ(ask.shown, std::vector<std::string>{"choice: " + path +
                                                      ": Syntax error in line 3\nCreate new configuration?"})
            << "case " << i;
        EXPECT_EQ(ask.buttons, (std::vector<std::vector<std::string>>{{"Yes", "No", "Exit"}}))
            << "case " << i;
        EXPECT_EQ(settings->get("Config", "default_dir", ""), cases[i].dir) << "case " << i;
        // No save is called here, so an emptied file shows that Yes wrote it at once; otherwise
        // the broken line must still be there.
        EXPECT_EQ(qortest::readFile(path), cases[i].file) << "case " << i;
    }
}

TEST(ViewerSettingsDeathTest, ExitEndsWithCodeOne)
{
    // In this style the child process starts the test program again and runs this test from its
    // beginning, not just the statement in EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qortest::TempDir dir;
    const std::string path = dir.write("panelscope.ini", "junk\n");
    EXPECT_EXIT(
        {
            qortest::AskRecorder ask;
            ask.answers.push_back(2);
            load_viewer_settings(path, ask);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(qortest::readFile(path), "junk\n");
}

TEST(ViewerSettings, ProcessWideObjectReadOnce)
{
    // read by the first use of the process
    if (!qortest::freshProcess())
        return;
    qortest::TempDir dir;
    dir.write("panelscope.ini", "[Config]\ndefault_config=/c/gui.ini\n");
    EnvGuard env;
    env.set("APPDATA", dir.path().c_str());
    // The first use fixes the path and reads the file, so APPDATA has to be set above this line.
    IniFile& settings = viewer_settings();
    EXPECT_EQ(&settings, &viewer_settings());
    EXPECT_EQ(settings.get("Config", "default_config", ""), "/c/gui.ini");
    settings.set("Config", "default_terminal", "10.0.0.5");
    ASSERT_TRUE(save_viewer_settings());
    // The entry read from the file survives the save, and the new one follows it in the same
    // section.
    EXPECT_EQ(qortest::readFile(dir.path() + "/panelscope.ini"),
              "[Config]\ndefault_config=/c/gui.ini\ndefault_terminal=10.0.0.5\n\n");
}

} // namespace
