// The input plugin registry without a display: the "plugin" attribute's name and argument, entries
// by name, the loader's choice of files in a folder (the test library copied under many names), the
// functions it finds, and the registry filled and read from several threads.
#include "gui/plugins/input_plugins.h"

#include "support/test_support.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

bool copy_file(const std::string& from, const std::string& to)
{
    const std::string bytes = qortest::readFile(from);
    return !bytes.empty() && qortest::writeFile(to, bytes);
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
