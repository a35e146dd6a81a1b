// The input plugin registry without a display: the "plugin" attribute's name and argument, entries
// by name, the loader's choice of files in a folder (the test library copied under many names), the
// functions it finds, what it refuses to load and why, a swap racing the load, and the registry
// filled and read from several threads.
#include "gui/plugins/input_plugins.h"

#include "support/log_capture.h"
#include "support/test_support.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using qorgui::find_input_plugin;
using qorgui::load_input_plugins;
using qorgui::register_input_plugin;

void* start_none(const char*, char**)
{
    return nullptr;
}
char* poll_none(void*)
{
    return nullptr;
}
void end_none(void*) {}

// A copy that only its owner may write, whatever the umask.
bool copy_file(const std::string& from, const std::string& to)
{
    const std::string bytes = qortest::readFile(from);
    return !bytes.empty() && qortest::writeFile(to, bytes) && ::chmod(to.c_str(), 0644) == 0;
}

TEST(InputPluginAttribute, NameStopsAtTheFirstOtherCharacterArgumentFollowsTheFirstWhiteSpace)
{
    struct Case {
        const char* attribute;
        const char* library;
        const char* argument;
    };
    const Case cases[] = {
        {"card-reader mode=fast", "plugins/input_card-reader.so", "mode=fast"},
        {"scan", "plugins/input_scan.so", ""},
        // the name stops at the dot; everything up to the white space is skipped
        {"my.reader x", "plugins/input_my.so", "x"},
        {"", "plugins/input_.so", ""},
        {"Reader_2 a b ", "plugins/input_Reader_2.so", "a b "},
        // the white space after the name is skipped whole
        {"scan \t a", "plugins/input_scan.so", "a"},
        {" lead", "plugins/input_.so", "lead"},
        {"../../etc/x y", "plugins/input_.so", "y"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const qorgui::PluginCall call = qorgui::parse_plugin_attribute(cases[i].attribute);
        EXPECT_EQ(call.library, cases[i].library) << "case " << i;
        EXPECT_EQ(call.argument, cases[i].argument) << "case " << i;
    }
}

TEST(InputPluginRegistry, NamesOfTheirOwnFormOnlyALaterEntryReplaces)
{
    for (const char* bad : {"", "a.b", "a b", "a/b", "..", "\xc3\xa4"})
        EXPECT_FALSE(register_input_plugin(bad, start_none, poll_none, end_none)) << bad;
    EXPECT_FALSE(find_input_plugin("plugins/input_.so"));
    EXPECT_FALSE(find_input_plugin("plugins/input_a.b.so"));

    ASSERT_TRUE(register_input_plugin("reg-Test_1", start_none, nullptr, end_none));
    auto entry = find_input_plugin("plugins/input_reg-Test_1.so");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->start, &start_none);
    EXPECT_EQ(entry->poll, nullptr);
    ASSERT_TRUE(register_input_plugin("reg-Test_1", nullptr, poll_none, nullptr));
    entry = find_input_plugin("plugins/input_reg-Test_1.so");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->start, nullptr);
    EXPECT_EQ(entry->poll, &poll_none);
    EXPECT_FALSE(find_input_plugin("reg-Test_1"));
}

TEST(InputPluginLoader, OnlyRegularFilesNamedInputNameSoOfTheFolder)
{
    qortest::TempDir dir;
    const std::string d = dir.path() + "/";
    ASSERT_TRUE(copy_file(QOR_TEST_PLUGIN, d + "input_lib-one.so"));
    ASSERT_TRUE(copy_file(QOR_TEST_PLUGIN_NO_POLL, d + "input_lib_two.so"));
    // none of these is a plugin of the folder
    for (const char* other : {"input_bad.name.so", "libinput_other.so", "input_x.so.1", "input_.so",
                              "input_y.SO", "Input_z.so", "input_sp ace.so"})
        ASSERT_TRUE(copy_file(QOR_TEST_PLUGIN, d + other)) << other;
    ASSERT_EQ(symlink(QOR_TEST_PLUGIN, (d + "input_linked.so").c_str()), 0);
    ASSERT_EQ(mkdir((d + "input_folder.so").c_str(), 0700), 0);
    // a file of the right name that is no library is logged and skipped
    ASSERT_TRUE(qortest::writeFile(d + "input_broken.so", "not a library"));

    EXPECT_EQ(load_input_plugins(dir.path()), 2);
    const auto one = find_input_plugin("plugins/input_lib-one.so");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->start && one->poll && one->end);
    const auto two = find_input_plugin("plugins/input_lib_two.so");
    ASSERT_TRUE(two) << "a library without a function is entered; its input logs the gap";
    EXPECT_TRUE(two->start && two->end);
    EXPECT_EQ(two->poll, nullptr);
    for (const char* key :
         {"plugins/input_bad.name.so", "plugins/input_bad.so", "plugins/input_other.so", "plugins/input_x.so",
          "plugins/input_.so", "plugins/input_y.so", "plugins/input_z.so", "plugins/input_sp.so",
          "plugins/input_linked.so", "plugins/input_folder.so", "plugins/input_broken.so"})
        EXPECT_FALSE(find_input_plugin(key)) << key;

    // the library was opened from the folder, by its full path
    void* loaded = dlopen((d + "input_lib-one.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded)
        dlclose(loaded);
    void* other = dlopen((d + "input_bad.name.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(other, nullptr) << "a file of another name is never opened";

    EXPECT_EQ(load_input_plugins(dir.path() + "/missing"), -1);
    EXPECT_EQ(load_input_plugins(""), -1);
}

// The user a file or folder is given to to belong to "another user". As root it really is given
// away; any other user cannot, so it keeps the file and the loader trusts user 65534 instead.
constexpr uid_t kOtherUser = 65534;

// Gives path to another user: true when done by chown (as root), false when the loader's trusted
// user must stand in (as anyone else).
bool give_away(const std::string& path)
{
    if (::geteuid() != 0)
        return false;
    EXPECT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
    return true;
}

// Trusts another user than this one until the end of the scope (none: this process's user).
struct TrustedUser {
    explicit TrustedUser(std::optional<unsigned> user) { qorgui::set_plugin_trusted_user(user); }
    ~TrustedUser() { qorgui::set_plugin_trusted_user(std::nullopt); }
};

// Each way a plugin file or its folder may be unsafe, as root (CI) and as any other user: the
// loader opens the entry without following a link, checks the open file (a regular file of this
// user or root, not writable by group or others) and its folder (this user's or root's, not
// writable by others unless sticky), and loads the very file it checked. Every refusal and every
// load is logged with the path.
TEST(InputPluginLoader, WhatIsRefusedAndWhatIsLoaded)
{
    struct Case {
        const char* name;
        // makes folder/input_<name>.so (and the folder's mode); true when the loader must trust
        // another user for the case to hold
        std::function<bool(const std::string& folder, const std::string& file)> make;
        const char* logged; // after "Input plugin <path> ", or "" for a load
    };
    // another library beside the candidates, under a name the loader passes over
    const std::string evil = "/evil.so";
    const Case cases[] = {
        {"good", [](const std::string&, const std::string& f) { return !copy_file(QOR_TEST_PLUGIN, f); }, ""},
        {"other_owner",
         [](const std::string&, const std::string& f) {
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN, f));
             return !give_away(f);
         },
         "refused: owned by user OWNER, neither this user nor root"},
        {"mode_666",
         [](const std::string&, const std::string& f) {
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN, f));
             EXPECT_EQ(::chmod(f.c_str(), 0666), 0);
             return false;
         },
         "refused: writable by group or others (mode 0666)"},
        {"folder_777",
         [](const std::string& d, const std::string& f) {
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN, f));
             EXPECT_EQ(::chmod(d.c_str(), 0777), 0);
             return false;
         },
         "folder refused: writable by group or others and not sticky (mode 0777)"},
        {"folder_1777",
         [](const std::string& d, const std::string& f) {
             // as root the folder is root's; as anyone else it is the user's own, which counts alike
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN, f));
             EXPECT_EQ(::chmod(d.c_str(), 01777), 0);
             return false;
         },
         ""},
        {"folder_1777_other",
         [](const std::string& d, const std::string& f) {
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN, f));
             EXPECT_EQ(::chmod(d.c_str(), 01777), 0);
             return !give_away(d);
         },
         "folder refused: owned by user OWNER, neither this user nor root"},
        {"symlink",
         [&](const std::string& d, const std::string& f) {
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN, d + evil));
             EXPECT_EQ(::symlink((d + evil).c_str(), f.c_str()), 0);
             return false;
         },
         "refused: a symbolic link"},
        {"fifo",
         [](const std::string&, const std::string& f) {
             EXPECT_EQ(::mkfifo(f.c_str(), 0600), 0);
             return false;
         },
         "refused: not a regular file"},
        {"swapped",
         [&](const std::string& d, const std::string& f) {
             // checked as it stands, then replaced by a link to another library before the load
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN, f));
             EXPECT_TRUE(copy_file(QOR_TEST_PLUGIN_NO_POLL, d + evil));
             qorgui::set_plugin_checked_hook([d, f, evil](const std::string&) {
                 EXPECT_EQ(::symlink((d + evil).c_str(), (d + "/link").c_str()), 0);
                 EXPECT_EQ(::rename((d + "/link").c_str(), f.c_str()), 0);
             });
             return false;
         },
         ""},
    };
    for (const Case& c : cases) {
        qortest::TempDir dir;
        qortest::LogCapture log(dir.path() + "/log.txt");
        const std::string folder = dir.path() + "/plugins";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        const std::string name = std::string("case_") + c.name;
        const std::string file = folder + "/input_" + name + ".so";
        const bool trustOther = c.make(folder, file);
        const bool load = c.logged[0] == 0;
        int entered;
        {
            TrustedUser trusted(trustOther ? std::optional<unsigned>(kOtherUser) : std::nullopt);
            entered = load_input_plugins(folder);
        }
        qorgui::set_plugin_checked_hook(nullptr);
        // the other owner: the one given the file as root, else this user, whom the loader does not trust
        std::string logged = c.logged;
        if (const size_t at = logged.find("OWNER"); at != std::string::npos)
            logged.replace(at, 5, std::to_string(::geteuid() == 0 ? kOtherUser : ::geteuid()));
        const bool folderRefused = logged.rfind("folder", 0) == 0;
        EXPECT_EQ(entered, load ? 1 : folderRefused ? -1 : 0) << c.name;
        const auto entry = find_input_plugin("plugins/input_" + name + ".so");
        EXPECT_EQ(entry.has_value(), load) << c.name;
        const std::string line = load            ? "Input plugin loaded: " + file + "\n"
                                 : folderRefused ? "Input plugin folder " + folder + logged.substr(6)
                                                 : "Input plugin " + file + " " + logged;
        EXPECT_EQ(log.count(line), 1) << c.name << ": " << log.text();
        if (entry) { // the library checked, with its input_poll, not the one swapped in
            EXPECT_NE(entry->poll, nullptr) << c.name;
        }
        if (std::string(c.name) == "swapped") {
            void* swapped = dlopen((folder + evil).c_str(), RTLD_NOW | RTLD_NOLOAD);
            EXPECT_EQ(swapped, nullptr) << "the library swapped in is never loaded";
            if (swapped)
                dlclose(swapped);
        }
    }
}

// The name swapped to and fro, as fast as a thread can, between a library that passes the checks
// (a new file each time) and a link to another library, while folders are loaded one after the
// other (each under a path of its own, so that every load really loads): the other library is never
// loaded, whenever the swap comes.
TEST(InputPluginLoader, ASwapRacingTheLoadNeverLoadsTheSwappedLibrary)
{
    qortest::TempDir dir;
    const std::string evil = dir.path() + "/evil.so", staged = dir.path() + "/staged";
    const std::string library = qortest::readFile(QOR_TEST_PLUGIN);
    ASSERT_TRUE(copy_file(QOR_TEST_PLUGIN_NO_POLL, evil));
    std::mutex lock;
    std::string raced; // the name being swapped; empty at the end
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (unsigned turn = 0; !stop; ++turn) {
            std::string target;
            {
                std::lock_guard<std::mutex> hold(lock);
                target = raced;
            }
            if (target.empty())
                continue;
            // always a whole entry under the name
            ::unlink(staged.c_str());
            const bool made = turn % 2 == 0
                                  ? ::symlink(evil.c_str(), staged.c_str()) == 0
                                  : qortest::writeFile(staged, library) && ::chmod(staged.c_str(), 0644) == 0;
            if (made)
                ::rename(staged.c_str(), target.c_str());
        }
    });
    qortest::LogCapture log(dir.path() + "/log.txt"); // a refusal each time the link stands there
    int loaded = 0;
    bool other = false; // the other library's functions were entered
    for (int i = 0; i < 100 && !other; ++i) {
        const std::string folder = dir.path() + "/plugins" + std::to_string(i);
        const bool made = ::mkdir(folder.c_str(), 0755) == 0 && ::chmod(folder.c_str(), 0755) == 0 &&
                          copy_file(QOR_TEST_PLUGIN, folder + "/input_race.so");
        EXPECT_TRUE(made) << i;
        {
            std::lock_guard<std::mutex> hold(lock);
            raced = made ? folder + "/input_race.so" : std::string();
        }
        const int entered = load_input_plugins(folder);
        EXPECT_TRUE(entered == 0 || entered == 1) << i;
        loaded += entered;
        const auto entry = find_input_plugin("plugins/input_race.so");
        other = entry && !entry->poll;
        EXPECT_FALSE(other) << "round " << i;
    }
    stop = true;
    swapper.join();
    void* swapped = dlopen(evil.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(swapped, nullptr) << "after " << loaded << " loads of a checked library";
    if (swapped)
        dlclose(swapped);
}

// Under ThreadSanitizer: entries made and read from four threads at once.
TEST(InputPluginRegistry, FilledAndReadFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                const std::string name = "thread" + std::to_string(t) + "-" + std::to_string(i);
                register_input_plugin(name, start_none, poll_none, end_none);
                find_input_plugin("plugins/input_thread" + std::to_string((t + 1) % 4) + "-" +
                                  std::to_string(i) + ".so");
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(find_input_plugin("plugins/input_thread" + std::to_string(t) + "-" +
                                          std::to_string(i) + ".so"));
}

} // namespace
