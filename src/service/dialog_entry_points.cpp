/*
 * Opens dialogs on a display from inline text, a template or a page URL. The entry points check
 * the display number, gather the page text and pass it on to invokeAsync or uiInvokeAsync, which
 * give a transaction number or a negative code. The asynchronous calls return that number, while
 * the blocking ones wait on it, with or without a poll function. Templates and URLs pass a path
 * permission check before a file is read. The error list and script error belong to the calling
 * thread's context, so loading a page and invoking it must stay on one thread.
 */
#include "service/dialog_entry_points.h"

#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "common/html/html_rewrite.h"
#include "ipc/json.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/page_files.h"
#include "service/properties.h"
#include "service/result_codes.h"
#include "service/test_seams.h"
#include "service/thread_context.h"
#include "service/transport.h"
#include "service/waits.h"

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/dialog_entry_points";
constexpr int kNotFoundPauseMs = 5000;

// Valid numbers run from 0 to uiDisplayCount() - 1; the check comes before getProperties is asked
// for the display.
bool validDisplay(int display)
{
    return display >= 0 && display < uiDisplayCount();
}

// Names the inputs of an input form in order and gives them an action.
class add_attrib : public qorhtml::html_attribute_updater {
public:
    void update(const std::string& tag, std::map<std::string, std::string>& attributes) override
    {
        if (tag != "input")
            return;
        const auto type = attributes.find("type");
        // An input without a type stays as it is and takes no number.
        if (type == attributes.end())
            return;
        const std::string kind = qorhtml::toLower(type->second);
        if (kind == "timeout" || kind == "idletimeout")
            return;
        attributes.emplace("action", "return 0"); // an action it has stays
        // Replaces a name the input already has. Skipped inputs use up no number: text, timeout,
        // password become in0, unchanged, in1, so the second value belongs to the password.
        attributes["name"] = "in" + std::to_string(counter_++);
    }

private:
    int counter_ = 0;
};

// A dialog from a template: the display's properties, the template's text with its inserts and
// its directory.
struct TemplateDialog {
    std::shared_ptr<UIProperties> properties;
    std::string page;
    std::string basedir;
};

// The start every template dialog shares: the display checked, the thread's error list emptied,
// the template loaded. 0, -21, or -6 when the template was not loaded.
int loadTemplateDialog(int display, int region, const std::string& name, const std::string& insertText,
                       TemplateDialog& dialog)
{
    if (!validDisplay(display))
        return kResultBadDisplay;
    dialog.properties = getProperties(display);
    // Emptied before loading, so that errors left by an earlier dialog on this thread do not mix
    // with those of this one.
    threadContext()->errors.clear();
    if (!loadTemplate(display, region, dialog.properties, dialog.page, name, dialog.basedir, insertText,
                      nullptr, 0, 0))
        return kResultBadValue;
    return 0;
}

} // namespace

int uiInputAsync(int display, int region, const std::string& templateName,
                 const std::vector<std::string>& values, const std::string& insertText, UICB callback,
                 void* userData)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    TemplateDialog dialog;
    if (const int rc = loadTemplateDialog(display, region, templateName, insertText, dialog))
        return rc;
    add_attrib updater;
    std::string form;
    qorhtml::rewrite_html(form, dialog.page.c_str(), &updater);
    UIValues filled;
    // The numbering must match add_attrib's: the values "Ann" and "7" become in0 and in1. The
    // count is not compared with the form's inputs; surplus values are passed along, and inputs
    // without a value get no entry.
    for (size_t i = 0; i < values.size(); ++i)
        filled["in" + std::to_string(i)] = values[i];
    return invokeAsync(display, region, dialog.properties, dialog.basedir, filled, std::string(), form,
                       threadContext()->script_error, callback, userData, -1);
}

int uiInvokeTemplateAsync(int display, int region, const std::map<std::string, std::string>& values,
                          const std::string& templateName, const std::string& insertText, UICB callback,
                          void* userData)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    TemplateDialog dialog;
    if (const int rc = loadTemplateDialog(display, region, templateName, insertText, dialog))
        return rc;
    return invokeAsync(display, region, dialog.properties, dialog.basedir, values, std::string(), dialog.page,
                       threadContext()->script_error, callback, userData, -1);
}

int uiInvokeTemplate(int display, int region, const std::string& templateName, const std::string& insertText,
                     UITemplatePoll poll, int pollData)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    TemplateDialog dialog;
    if (const int rc = loadTemplateDialog(display, region, templateName, insertText, dialog))
        return rc;
    // No callback is given, because the outcome is fetched below by waiting on the transaction
    // number.
    const int txnId =
        invokeAsync(display, region, dialog.properties, dialog.basedir, UIValues(), std::string(),
                    dialog.page, threadContext()->script_error, nullptr, nullptr, -1);
    if (txnId < 0)
        return txnId;
    // The waits need a map for the reply's values; this function has no parameter to return them
    // in, so they end here.
    UIValues dropped;
    if (!poll) {
        qoripc::JSObject reply;
        return waitSynchronous(txnId, reply, dropped);
    }
    return waitPolled(txnId, dropped, [&] { return poll(pollData) != 0; });
}

int uiInvokeURLAsync(int display, int region, const std::map<std::string, std::string>& values,
                     const std::string& url, UICB callback, void* userData)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    if (!validDisplay(display))
        return kResultBadDisplay;
    const std::shared_ptr<UIProperties> properties = getProperties(display);
    if (url.empty())
        return kResultBadValue;
    // The permission test uses the first candidate path and must stay ahead of readPage, which
    // opens the page.
    const auto [first, second] = candidatePaths(*properties, url);
    if (!permittedPath(*properties, first)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "No permission to load URL %s",
                        first.c_str());
        return kResultNotPermitted;
    }
    std::string head, body, read;
    // On failure the caller is held up while the message is shown, and then gets readPage's code.
    // On success read names the file used, and its directory becomes the page's base directory.
    if (const int rc = readPage(*properties, url, head, body, read)) {
        showNotFound(display, region, notFoundMessage(*properties, url));
        return rc;
    }
    return invokeAsync(display, region, properties, qorhtml::dirName(read), values, head, body,
                       threadContext()->script_error, callback, userData, -1);
}

int uiDisplay(int display, int region, const std::string& text)
{
    if (!validDisplay(display))
        return kResultBadDisplay;
    // An empty map to start with; values that come back with the reply are dropped.
    std::map<std::string, std::string> values;
    return uiInvoke(display, region, values, text, nullptr, nullptr);
}

int uiInvoke(int display, int region, std::map<std::string, std::string>& values, const std::string& text,
             UIPoll poll, void* userData)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    if (display < 0 || display >= uiDisplayCount())
        return kResultBadDisplay;
    const int txnId = uiInvokeAsync(display, region, values, text, nullptr, nullptr);
    // A negative number is an error code and there is nothing to wait for; 0 counts as a
    // transaction.
    if (txnId < 0)
        return txnId;
    if (!poll) {
        qoripc::JSObject reply;
        // The map that filled the page is also the one handed to the wait, so the caller's entries
        // can change.
        return waitSynchronous(txnId, reply, values);
    }
    return waitPolled(txnId, values, [&] { return poll(userData); });
}

bool loadTemplate(int display, int region, const std::shared_ptr<UIProperties>& properties, std::string& page,
                  const std::string& name, std::string& basedir, const std::string& insertText,
                  const UIMenuEntry* menu, int count, int selected)
{
    page.clear();
    const std::string file = name + ".tmpl";
    const auto [first, second] = candidatePaths(*properties, file);
    // Holds the full path of the first candidate until a file has been read; from then on it is a
    // directory.
    basedir = first;
    // A refusal is only logged, while a missing file also puts a message on the display. Both
    // return false, so loadTemplateDialog answers -6 for either.
    if (!permittedPath(*properties, first)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "No permission to load URL %s",
                        first.c_str());
        return false;
    }
    // Remembers which candidate was read, since inserts and base directory must follow that file.
    // The second is tried only when the first cannot be read.
    const std::string* read = &first;
    if (!readFile(first, page)) {
        read = &second;
        if (!readFile(second, page)) {
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Template not found: %s;%s\n",
                            first.c_str(), second.c_str());
            showNotFound(display, region, notFoundMessage(*properties, file));
            return false;
        }
    }
    basedir = qorhtml::dirName(*read);
    return expandInserts(page, insertText, menu, count, selected);
}

void showNotFound(int display, int region, const std::string& message)
{
    // Shows inline text and loads no template, so a missing template cannot lead back here. Its
    // result is ignored: the pause of 5000 ms follows even if the message could not be shown.
    uiDisplay(display, region, message);
    seams::sleepMs(kNotFoundPauseMs);
}

} // namespace qorgui
