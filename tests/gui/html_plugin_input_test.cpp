// Plugin elements without a display: a missing plugin, missing functions, a plugin that does not
// start, an in-process plugin and the test plugin library loaded from a temporary folder, polled
// on the manual clock; their value, action, start message and end; an action that deletes the dialog.
#include "test_dialog.h"

#include "gui/html_plugin_input.h"
#include "gui/plugins/input_plugins.h"
#include "gui/widgets/manual_clock.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using qorgui::HtmlWidget;
using qortest::EventLog;
using qortest::page;
using qortest::Region;

// An in-process plugin that records what it is given; its nth poll delivers its text.
struct Recorded {
    std::vector<std::string> arguments;
    int polls = 0, ends = 0;
    void* ended = nullptr;
    int deliver_at = 3;
    const char* message = "ready";
    bool refuse = false;
};
Recorded recorded;
int handle_token;

void* recording_start(const char* argument, char** message)
{
    recorded.arguments.push_back(argument);
    if (recorded.message)
        *message = strdup(recorded.message);
    return recorded.refuse ? nullptr : &handle_token;
}
char* recording_poll(void* handle)
{
    EXPECT_EQ(handle, &handle_token);
    return ++recorded.polls == recorded.deliver_at ? strdup("4711") : nullptr;
}
void recording_end(void* handle)
{
    ++recorded.ends;
    recorded.ended = handle;
}

// A dialog with the real factory, its actions recorded, the log captured.
struct PluginDialog {
    PluginDialog() : capture(dir.path() + "/log.txt")
    {
        recorded = Recorded();
        region = std::make_unique<Region>();
        region->dialog->real_inputs = true;
        log = region->dialog->log;
        recorder.log = log;
        region->dialog->callback(qortest::record_action, &recorder);
    }
    void load(const std::string& body) { region->dialog->load_html(page(body), dir.path(), false); }

    qortest::TempDir dir;
    qortest::LogCapture capture;
    std::unique_ptr<Region> region;
    std::shared_ptr<EventLog> log;
    qortest::ActionRecorder recorder;
};

std::string plugin_element(const std::string& attribute, const std::string& action = "return 5")
{
    return "<input type=plugin name=card value=0 plugin='" + attribute + "' action='" + action + "'>";
}

TEST(HtmlPluginInput, AMissingPluginIsLoggedOnceAndKeepsTheElementsTexts)
{
    qorgui::ManualClock clock;
    PluginDialog p;
    p.load(plugin_element("nowhere mode=fast") + "<input type=plugin plugin='my.reader x'>");
    EXPECT_EQ(p.capture.count("Could not find input plugin plugins/input_nowhere.so\n"), 1);
    EXPECT_EQ(p.capture.count("Could not find input plugin plugins/input_my.so\n"), 1);
    auto& inputs = p.region->dialog->inputs;
    ASSERT_EQ(inputs.size(), 2u);
    auto* input = dynamic_cast<HtmlWidget::HtmlPluginInput*>(inputs[0]);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->name(), "card");
    EXPECT_EQ(input->value(), "0");
    EXPECT_EQ(input->action(), "return 5");
    EXPECT_FALSE(input->take_focus());
    EXPECT_EQ(input->preferred_width() + input->preferred_height() + input->baseline(), 0);
    EXPECT_EQ(p.region->dialog->children(), 0) << "no widget";
    EXPECT_EQ(clock.pending(), 0u) << "never polls";
    EXPECT_EQ(clock.advance(10000), 0);
    EXPECT_TRUE(p.log->empty());
    p.load("<p>x</p>");
    EXPECT_TRUE(p.region->dialog->inputs.empty()) << "the element left the list";
}

TEST(HtmlPluginInput, MissingFunctionsAreLoggedAndNothingStarts)
{
    qorgui::ManualClock clock;
    PluginDialog p;
    ASSERT_TRUE(qorgui::register_input_plugin("halfway", recording_start, nullptr, nullptr));
    p.load(plugin_element("halfway"));
    EXPECT_EQ(p.capture.count("Symbol input_start missing"), 0);
    EXPECT_EQ(p.capture.count("Symbol input_poll missing in plugins/input_halfway.so\n"), 1);
    EXPECT_EQ(p.capture.count("Symbol input_end missing in plugins/input_halfway.so\n"), 1);
    EXPECT_TRUE(recorded.arguments.empty());
    EXPECT_EQ(clock.pending(), 0u);

    // a plugin that answers no handle is not logged, never polled and never ended
    ASSERT_TRUE(qorgui::register_input_plugin("refuser", recording_start, recording_poll, recording_end));
    recorded.refuse = true;
    recorded.message = nullptr;
    p.load(plugin_element("refuser"));
    EXPECT_EQ(recorded.arguments.size(), 1u);
    EXPECT_EQ(clock.advance(5000), 0);
    p.region.reset();
    EXPECT_EQ(recorded.ends, 0);
}

TEST(HtmlPluginInput, AnInProcessPluginDeliversItsValueAndRunsTheActionOnce)
{
    qorgui::ManualClock clock;
    PluginDialog p;
    ASSERT_TRUE(qorgui::register_input_plugin("card-reader", recording_start, recording_poll, recording_end));
    p.load(plugin_element("card-reader mode=fast"));
    EXPECT_EQ(recorded.arguments, std::vector<std::string>{"mode=fast"});
    EXPECT_EQ(p.capture.count("Input plugin: ready\n"), 1) << "the start message, freed after logging";
    EXPECT_EQ(clock.advance(499), 0);
    EXPECT_EQ(clock.advance(1), 1);
    EXPECT_EQ(clock.advance(500), 1) << "every 0.5 s";
    EXPECT_TRUE(p.log->empty());
    EXPECT_EQ(clock.advance(500), 1);
    EXPECT_EQ(recorded.polls, 3);
    EXPECT_EQ(*p.log, EventLog{"action return 5"});
    EXPECT_EQ(p.region->dialog->action_input, p.region->dialog->inputs[0]);
    EXPECT_EQ(p.region->dialog->inputs[0]->value(), "4711");
    EXPECT_EQ(clock.pending(), 0u) << "polling ended";
    EXPECT_EQ(clock.advance(10000), 0);
    EXPECT_EQ(recorded.ends, 0) << "ended only with the element";
    p.load("<p>x</p>");
    EXPECT_EQ(recorded.ends, 1);
    EXPECT_EQ(recorded.ended, &handle_token);
}

TEST(HtmlPluginInput, AnActionGoesOnInsideTheDialog)
{
    // a "call" action runs as any element's: here it goes on with another element's action
    qorgui::ManualClock clock;
    PluginDialog p;
    ASSERT_TRUE(qorgui::register_input_plugin("scan", recording_start, recording_poll, recording_end));
    recorded.deliver_at = 1;
    p.load(plugin_element("scan", "call ok.action()") +
           "<input type=plugin name=ok plugin=none action='return 9'>");
    clock.advance(500);
    EXPECT_EQ(recorded.arguments, std::vector<std::string>{""});
    EXPECT_EQ(*p.log, EventLog{"action return 9"});
}

std::vector<int> library_counts(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return {};
    auto counts = reinterpret_cast<void (*)(int*)>(dlsym(library, "test_plugin_counts"));
    std::vector<int> out(3, -1);
    if (counts)
        counts(out.data());
    dlclose(library);
    return out;
}

// The test plugin library, loaded from a folder: its end frees its handle, so a missing end would
// be a leak under the sanitizer.
TEST(HtmlPluginInput, ALibraryFromAFolder)
{
    qorgui::ManualClock clock;
    PluginDialog p;
    const std::string folder = p.dir.path() + "/plugins";
    const std::string path = folder + "/input_testlib.so";
    p.dir.write("plugins/input_testlib.so", qortest::readFile(QOR_TEST_PLUGIN));
    ASSERT_TRUE(
        qortest::writeFile(folder + "/input_testlib_partial.so", qortest::readFile(QOR_TEST_PLUGIN_NO_POLL)));
    ASSERT_TRUE(qortest::writeFile(folder + "/input_skipped.so.1", qortest::readFile(QOR_TEST_PLUGIN)));
    // writable by their owner only, whatever the umask: the loader refuses anything else
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    for (const char* file : {"/input_testlib.so", "/input_testlib_partial.so"})
        ASSERT_EQ(::chmod((folder + file).c_str(), 0644), 0) << file;
    ASSERT_EQ(qorgui::load_input_plugins(folder), 2);

    p.load(plugin_element("testlib_partial") + plugin_element("skipped"));
    EXPECT_EQ(p.capture.count("Symbol input_poll missing in plugins/input_testlib_partial.so\n"), 1);
    EXPECT_EQ(p.capture.count("Could not find input plugin plugins/input_skipped.so\n"), 1);
    EXPECT_EQ(library_counts(folder + "/input_testlib_partial.so"), (std::vector<int>{0, 0, 0}));

    p.load(plugin_element("testlib mode=fast"));
    EXPECT_EQ(p.capture.count("Input plugin: started with mode=fast\n"), 1);
    EXPECT_EQ(clock.advance(1000), 2);
    EXPECT_TRUE(p.log->empty());
    EXPECT_EQ(clock.advance(500), 1);
    EXPECT_EQ(*p.log, EventLog{"action return 5"});
    EXPECT_EQ(p.region->dialog->inputs[0]->value(), "4711");
    EXPECT_EQ(clock.advance(5000), 0);
    EXPECT_EQ(library_counts(path), (std::vector<int>{1, 3, 0}));
    p.region.reset();
    EXPECT_EQ(library_counts(path), (std::vector<int>{1, 3, 1})) << "input_end once, at destruction";
}

// Under the sanitizer: the delivered value's action deletes the dialog, and with it the input whose
// poll is running; the plugin is ended once and its text freed once.
TEST(HtmlPluginInput, AnActionThatDeletesTheDialog)
{
    qorgui::ManualClock clock;
    PluginDialog p;
    ASSERT_TRUE(qorgui::register_input_plugin("deleter", recording_start, recording_poll, recording_end));
    recorded.deliver_at = 1;
    p.recorder.delete_dialog = true;
    p.recorder.region = &p.region->group;
    p.load(plugin_element("deleter") + "<input type=plugin plugin='deleter' action='return 6'>");
    clock.advance(500);
    EXPECT_EQ(*p.log, EventLog{"action return 5"});
    EXPECT_EQ(p.region->group.children(), 0);
    EXPECT_EQ(recorded.ends, 2) << "both elements ended with the dialog";
    EXPECT_EQ(clock.pending(), 0u) << "the other element's poll went with it";
    EXPECT_EQ(clock.advance(5000), 0);
}

} // namespace
