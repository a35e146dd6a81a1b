// The hook table the library hands the script processor, and its log-mask call.
#include "service/hooks.h"

#include "common/base/log.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "service/recording_transport.h"
#include "service/service_test_support.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "template/html_substitute.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace qorgui;

namespace {

// From the fixture tree, where the terminal's model (K480) has a directory of its own.
class HooksTest : public ::testing::Test {
protected:
    // The working directory must be the fixture tree before the first getProperties call, since
    // the paths and gui.ini are taken from there.
    void SetUp() override
    {
        qortest::freshService();
        ASSERT_EQ(::chdir(qortest::sourcePath("tests/data/gui").c_str()), 0);
        www_ = qortest::sourcePath("tests/data/gui/www");
        setTransport(std::make_shared<qortest::RecordingTransport>());
    }
    void TearDown() override { setTransport(nullptr); }
    std::string www_;
};

// These four stubs exist for their addresses: the tests compare table entries with them and do not
// call them. Their signatures must match the fields of PrintHooks.
int printHtml(void*, const std::string&, const std::map<std::string, std::string>&, bool)
{
    return 0;
}
int printUrl(void*, const std::string&, const std::map<std::string, std::string>&, bool)
{
    return 0;
}
int printerProperty(void*, const char*, int*)
{
    return 0;
}
int getHtml(void*, const std::string&, const std::map<std::string, std::string>&, std::string&)
{
    return 0;
}

// A null context is allowed for each call below, so the script processor can run without a
// request; the hooks then answer with fixed values. Entries that have no such fallback are null
// pointers, which the loop at the end checks.
TEST(Hooks, WithoutAContextEveryHookGivesItsDefault)
{
    const qorhtml::ExtContext table = hookTable(nullptr);
    EXPECT_EQ(table.version, 4);
    EXPECT_EQ(table.user, nullptr);
    EXPECT_EQ(table.setLanguage(nullptr, "en"), -1);
    EXPECT_EQ(table.getLanguage(nullptr), "");
    EXPECT_EQ(table.getText(nullptr, "hello", "the default"), "the default");
    EXPECT_EQ(table.getAppDir(nullptr), "");
    EXPECT_FALSE(table.isAppMode(nullptr));
    EXPECT_EQ(table.getModuleDir(nullptr), "modules");
    EXPECT_EQ(table.getConfigDir(nullptr), ".");
    // The casts to one pointer type let function pointers of different signatures share a loop.
    for (const void* slot :
         {(const void*)table.printHTML, (const void*)table.printURL, (const void*)table.getPrinterProperty,
          (const void*)table.getHTML, (const void*)table.getHTMLURL})
        EXPECT_EQ(slot, nullptr);
}

// Compares the hooks' answers with the properties and base directory given to the context, then
// runs the template engine with the same table.
TEST_F(HooksTest, WithAContextTheHooksReadTheRequestsProperties)
{
    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_APPDIR, std::string("/apps/one")), 0);
    ASSERT_EQ(uiSetPropertyInt(0, UI_PROP_APP_MODE, 1), 0);
    // Fetched after the setters, because a setter publishes a new object and leaves one fetched
    // earlier as it was.
    std::shared_ptr<UIProperties> properties = getProperties(0);
    // The context receives the address of this string, so the string has to outlive it.
    const std::string basedir = www_ + "/K480";
    HookContext context(&basedir, properties, 0);
    const qorhtml::ExtContext table = hookTable(&context);
    EXPECT_EQ(table.user, &context);
    EXPECT_EQ(table.getLanguage(&context), "");
    EXPECT_EQ(table.getAppDir(&context), "/apps/one");
    EXPECT_TRUE(table.isAppMode(&context));
    // The modules directory lies beside K480 below www, not inside the base directory.
    EXPECT_EQ(table.getModuleDir(&context), www_ + "/modules");
    EXPECT_EQ(table.getConfigDir(&context), basedir);
    // A context without a base directory gives the same "." as no context at all.
    const std::string* none = nullptr;
    HookContext withoutBase(none, properties, 0);
    EXPECT_EQ(table.getConfigDir(&withoutBase), ".");

    // the template engine reaches them: "include" reads below the base directory, "varhtml" is
    // silent in application mode
    std::string text = "<?include app.css?>[<?varhtml v?>]";
    // The value would show up between the brackets if varhtml were not silent, so "[]" in the
    // result proves that the application mode reached the engine.
    std::map<std::string, std::string> values = {{"v", "<b>"}};
    std::string errors, exitText;
    EXPECT_TRUE(qorhtml::htmlSubstitute(text, values, &properties->catalog, errors, exitText, &table))
        << errors;
    EXPECT_EQ(text, qortest::readFile(basedir + "/app.css") + "[]");
}

// Follows one request through several language changes. The context works on the caller's own
// variable `properties`, so a change made through the hook shows up there, while `published` keeps
// hold of the object that was replaced.
TEST_F(HooksTest, SetLanguagePublishesAChangedCopyAndNeverWritesAPublishedObject)
{
    std::shared_ptr<UIProperties> properties = getProperties(0);
    const std::shared_ptr<UIProperties> published = properties;
    HookContext context(nullptr, properties, 0);
    const qorhtml::ExtContext table = hookTable(&context);

    EXPECT_EQ(table.setLanguage(&context, "en"), 0);
    EXPECT_NE(properties, published);   // the request now holds the changed copy ...
    EXPECT_EQ(published->language, ""); // ... and the object it had is unchanged
    // Nobody else had published in between, so the request's changed copy also becomes the
    // display's current object.
    EXPECT_EQ(getProperties(0), properties);
    EXPECT_EQ(table.getLanguage(&context), "en");
    EXPECT_EQ(table.getText(&context, "hello", "?"), "Hello from K480");
    EXPECT_EQ(table.getText(&context, "no such key", "the default"), "the default");

    // a language without a catalog: -1; the code changes, the catalog stays
    EXPECT_EQ(table.setLanguage(&context, "de"), -1);
    EXPECT_EQ(table.getLanguage(&context), "de");
    EXPECT_EQ(table.getText(&context, "hello", "?"), "Hello from K480");
    // Even the call that returned -1 published its copy, so the display now has the code "de"
    // together with the English texts.
    EXPECT_EQ(getProperties(0), properties);
    EXPECT_EQ(table.setLanguage(&context, "fr"), 0);
    EXPECT_EQ(table.getText(&context, "hello", "?"), "Bonjour");

    // a setter published a newer object meanwhile: the change stays with the request
    ASSERT_EQ(uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, 20), 0);
    // Copied from the published object, so it carries "fr" and the new size, and the object held
    // by the request is no longer the current one.
    const std::shared_ptr<UIProperties> newer = getProperties(0);
    EXPECT_EQ(table.setLanguage(&context, "en"), 0);
    // Publishing the request's copy here would have lost the font size that was just set; the
    // request sees "en" and the display stays at "fr".
    EXPECT_EQ(getProperties(0), newer);
    EXPECT_EQ(newer->language, "fr");
    EXPECT_EQ(table.getLanguage(&context), "en");
}

// The table is built anew at each check, because hookTable looks at the installed hooks and the
// properties when it is called.
TEST_F(HooksTest, PrintHooksAreOfferedOnlyAsInstalledAndNotWithoutAPrintDirectory)
{
    std::shared_ptr<UIProperties> properties = getProperties(0);
    HookContext context(nullptr, properties, 0);
    EXPECT_EQ(hookTable(&context).printHTML, nullptr); // nothing installed

    // getHTMLURL is left unset, to show that an entry without an installed hook stays null.
    PrintHooks hooks;
    hooks.printHTML = printHtml;
    hooks.printURL = printUrl;
    hooks.getPrinterProperty = printerProperty;
    hooks.getHTML = getHtml;
    setPrintHooks(hooks);
    qorhtml::ExtContext table = hookTable(&context);
    // The print directory is still empty, so the two printing hooks are held back although they
    // are installed; the other two do not depend on it.
    EXPECT_EQ(table.printHTML, nullptr);
    EXPECT_EQ(table.printURL, nullptr);
    EXPECT_EQ(table.getPrinterProperty, printerProperty);
    EXPECT_EQ(table.getHTML, getHtml);
    EXPECT_EQ(table.getHTMLURL, nullptr);

    ASSERT_EQ(uiSetPropertyString(0, UI_PROP_PRINT_DIR, std::string("/print")), 0);
    // The context refers to this variable, so assigning the newer object is enough and no new
    // context is needed.
    properties = getProperties(0);
    table = hookTable(&context);
    EXPECT_EQ(table.printHTML, printHtml);
    EXPECT_EQ(table.printURL, printUrl);
    EXPECT_EQ(hookTable(nullptr).printHTML, nullptr);
    // The installed hooks belong to the process and TearDown does not clear them, so they are
    // removed here; otherwise later tests would find them in their tables.
    setPrintHooks(PrintHooks());
    EXPECT_EQ(hookTable(&context).printHTML, nullptr);
}

// Pages switching languages while other threads read and set the display's properties (TSan).
TEST_F(HooksTest, SetLanguageAgainstReadersAndSetters)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([t] {
            // Every round takes its own snapshot and context, so the threads share nothing but the
            // published object. The index t shifts the order: thread 0 starts with "fr" and thread
            // 1 with "en", so they keep pulling in different directions.
            for (int i = 0; i < 100; ++i) {
                std::shared_ptr<UIProperties> properties = getProperties(0);
                HookContext context(nullptr, properties, 0);
                const qorhtml::ExtContext table = hookTable(&context);
                table.setLanguage(&context, (i + t) % 2 ? "en" : "fr");
                EXPECT_FALSE(table.getText(&context, "hello", "?").empty());
            }
        });
    // Publishes without pause, so that setLanguage can find its object outdated at any moment.
    threads.emplace_back([&stop] {
        for (int i = 0; !stop; ++i)
            uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, i);
    });
    threads.emplace_back([&stop] {
        while (!stop) {
            const std::shared_ptr<UIProperties> p = getProperties(0);
            (void)p->language.size();
            (void)p->catalog.get2("hello", "?");
        }
    });
    // The two language threads end by themselves and are joined first. The other two run until
    // `stop` is set, so joining them earlier would wait for ever.
    threads[0].join();
    threads[1].join();
    stop = true;
    threads[2].join();
    threads[3].join();
    // The winner depends on timing. The language may also still be empty, if a setter published a
    // newer object each time before a language change could be stored.
    const std::string language = getProperties(0)->language;
    EXPECT_TRUE(language == "en" || language == "fr" || language.empty()) << language;
}

// The environment asks for silence; a debug line must appear after the mask is set to 255, and
// after setting it to 0 even an error line must not.
TEST(Hooks, TheLogMaskCallOverridesTheEnvironment)
{
    ::setenv("GUI_LOGMASK", "0", 1);
    qortest::TempDir dir;
    const std::string path = dir.path() + "/log.txt";
    FILE* file = std::fopen(path.c_str(), "w+");
    qorhtml::dbgLogSetFile(file);
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    uiSetLogMask(255);
    qorhtml::dbgLog("test", 1, qorhtml::kLogDebug, "shown\n");
    uiSetLogMask(0);
    qorhtml::dbgLog("test", 2, qorhtml::kLogError, "hidden\n");
    // Logging goes back to stderr before the file is closed, so the logger is not left holding a
    // closed file. The close also flushes the text that is read next.
    qorhtml::dbgLogSetFile(stderr);
    std::fclose(file);
    const std::string log = qortest::readFile(path);
    EXPECT_NE(log.find("shown"), std::string::npos) << log;
    EXPECT_EQ(log.find("hidden"), std::string::npos) << log;
    ::unsetenv("GUI_LOGMASK");
}

} // namespace
