#include "region_dialog.h"

#include "barcode/expand_barcodes.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "common/html/html_split.h"
#include "dialog_widget.h"
#include "gui/dialog_values.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/timer.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/log_redact.h"
#include "service/page_files.h"
#include "service/property_ids.h"
#include "service/ui_adapt.h"
#include "template/html_substitute.h"
#include "viewer.h"
#include "viewer/files/ask.h"
#include "viewer/files/dialog_files.h"
#include "viewer/files/region_view.h"
#include "viewer/testdata/dat_file.h"
#include "viewer/tools/console.h"
#include "viewer/tools/value_editor.h"
#include "viewer_hooks.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <cstdint>
#include <map>
#include <vector>

namespace panelscope {

namespace {

// Script exits handled from inside a template pass are counted while they run: a dialog whose
// script loads a dialog whose script loads ... ends here instead of exhausting the stack.
constexpr int kMaxNestedExits = 10;
constexpr int kRefusedUrl = -7;

// A whole document (named "*.html") goes to the terminal as its body's content only.
std::string bodyContent(std::string text)
{
    const size_t body = text.find("<body");
    if (body != std::string::npos) {
        const size_t close = text.find('>', body);
        if (close != std::string::npos)
            text.erase(0, close + 1);
    }
    const size_t end = text.rfind("</body");
    if (end != std::string::npos)
        text.erase(end);
    return text;
}

// The style sheet as the terminal names it: the sheet's name joined to the gui.ini's directory
// (a backslash separates like "/" in a configured path).
std::string terminalStyleSheet(const Viewer& viewer)
{
    const std::string& sheet = viewer.config.stylesheet;
    if (sheet.empty())
        return std::string();
    const size_t slash = viewer.config_path.find_last_of("/\\");
    if (slash == std::string::npos)
        return sheet;
    const std::string dir = slash == 0 ? std::string("/") : viewer.config_path.substr(0, slash);
    return qorhtml::joinPath(dir, sheet);
}

// The terminal's settings for a mirrored dialog of this region, on display 0.
void setTerminalProperties(const Viewer& viewer, const RegionView& region)
{
    using namespace qorgui;
    const ViewerConfig& config = viewer.config;
    uiSetPropertyInt(0, UI_PROP_TIMEOUT, 2147483647); // the terminal never ends the dialog by itself
    uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, config.dialog_font_size);
    uiSetPropertyString(0, UI_PROP_DEFAULT_FONT, config.dialog_font_name);
    uiSetPropertyString(0, UI_PROP_DECIMAL_SEPARATOR, config.decimal_separator);
    uiSetPropertyString(0, UI_PROP_THOUSANDS_SEPARATOR, config.thousands_separator);
    uiSetPropertyInt(0, UI_PROP_STATISTICS, 1);
    uiSetPropertyString(0, UI_PROP_KEYMAP, config.keymap);
    uiSetPropertyString(0, UI_PROP_RESOURCE_PATH, region.basedir);
    uiSetPropertyString(0, UI_PROP_APPDIR, viewer.app_mode ? viewer.app_flash_dir : std::string());
    uiSetPropertyString(0, UI_PROP_CSS, terminalStyleSheet(viewer));
}

// Sends the region's processed dialog to the terminal; its replies come through the transport.
void sendToTerminal(Viewer& viewer, int index, const std::string& path, const std::string& text)
{
    viewer.terminal_statistics = DialogStatistics();
    const std::string sent = qorhtml::has_html_extension(path) ? bodyContent(text) : text;
    RegionView& region = viewer.regions[index];
    setTerminalProperties(viewer, region);
    // the terminal's replies are matched by the message id of this request; a send that failed, or a
    // page that ended itself, leaves none
    int message_id = -1;
    region.txn =
        qorgui::uiInvokeAsync(0, region.id, region.values, sent, async_display_cb, nullptr, &message_id);
    region.msg_id = message_id >= 0 ? std::optional<int>(message_id) : std::nullopt;
    terminal_dialog_sent(viewer, region.id);
}

// The sends of a region's dialog that wait, by region id: a pending timeout names the record.
TerminalRearm& rearmOf(Viewer& viewer, int region_id)
{
    TerminalRearm& rearm = viewer.rearms[region_id];
    rearm.viewer = &viewer;
    rearm.region_id = region_id;
    return rearm;
}

void rearmCb(void* data);

// Drops a pending send of the region's dialog.
void dropPendingSend(TerminalRearm& rearm)
{
    qorgui::remove_timeout(rearmCb, &rearm);
    rearm.held = false;
    rearm.held_path.clear();
    rearm.held_text.clear();
}

void rearmCb(void* data)
{
    TerminalRearm& rearm = *static_cast<TerminalRearm*>(data);
    Viewer& viewer = *rearm.viewer;
    const bool held = rearm.held;
    const std::string path = std::move(rearm.held_path);
    const std::string text = std::move(rearm.held_text);
    dropPendingSend(rearm);
    const int index = find_region_index(viewer.regions, rearm.region_id);
    if (index < 0 || !viewer.terminal_connected)
        return;
    if (!held)
        show_region(viewer, index, kShowTerminal);
    else if (viewer.regions[index].url == path) // the region still shows the dialog held back
        sendToTerminal(viewer, index, path, text);
}

// While the record is held, a terminal's answer is handled: the dialogs it brings keep the run of
// quick answers going, and their sends to the terminal wait `pause_ms`; the previous values come
// back at the end of the scope.
class AnswerHandled {
public:
    AnswerHandled(TerminalRearm& rearm, int64_t pause_ms)
        : rearm_(rearm), answering_(rearm.answering), hold_ms_(rearm.hold_ms)
    {
        rearm_.answering = true;
        rearm_.hold_ms = pause_ms;
    }
    ~AnswerHandled()
    {
        rearm_.answering = answering_;
        rearm_.hold_ms = hold_ms_;
    }
    AnswerHandled(const AnswerHandled&) = delete;
    AnswerHandled& operator=(const AnswerHandled&) = delete;

private:
    TerminalRearm& rearm_;
    bool answering_;
    int64_t hold_ms_;
};

// With mode bit 2 while connected, shows the region's dialog on the terminal too: at once, or,
// while a run of a terminal's quick answers is handled, after its pause with the text processed
// now.
void mirrorOnTerminal(Viewer& viewer, int index, int mode, const std::string& path, const std::string& text)
{
    if (!(mode & kShowTerminal) || !viewer.terminal_connected)
        return;
    TerminalRearm& rearm = rearmOf(viewer, viewer.regions[index].id);
    if (rearm.hold_ms == 0) {
        sendToTerminal(viewer, index, path, text);
        return;
    }
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "terminal answered at once again: region %d goes to the terminal in %d ms\n",
                    rearm.region_id, static_cast<int>(rearm.hold_ms));
    rearm.held = true;
    rearm.held_path = path;
    rearm.held_text = text;
    // the terminal's further replies to the form it answered belong to no dialog shown here: each
    // would bring yet another dialog with its template pass
    viewer.regions[index].msg_id.reset();
    qorgui::remove_timeout(rearmCb, &rearm);
    qorgui::add_timeout(static_cast<double>(rearm.hold_ms) / 1000.0, rearmCb, &rearm);
}

// The test data beside the dialog (outside application mode): return map, text, menu, selected
// entry and catalog replaced, values merged under the value editor's priority rule.
void gatherTestData(RegionView& region)
{
    const std::string dat = test_data_path(region.url);
    if (dat.empty()) {
        region.returns.clear();
        region.text.clear();
        region.menu.clear();
        region.selected = 0;
        region.catalog.release();
        return;
    }
    std::map<std::string, std::string> local;
    read_dat_file(dat.c_str(), region.returns, local, region.text, region.menu, &region.selected,
                  region.catalog, viewer_ask());
    merge_dat_values(region.values, local);
}

void insertTemplates(const RegionView& region, std::string& text)
{
    if (region.text.empty() && region.menu.empty())
        return;
    std::vector<qorgui::UIMenuEntry> menu;
    menu.reserve(region.menu.size());
    for (const MenuEntry& entry : region.menu)
        menu.push_back({entry.text, entry.value, entry.options});
    qorgui::expandInserts(text, region.text, menu.empty() ? nullptr : menu.data(),
                          static_cast<int>(menu.size()), region.selected);
}

// A failed template pass. With an exit text a script ended the dialog: its result is handled at once
// (local mode only); without one the errors go to the console and the result becomes "-16".
void templatePassFailed(Viewer& viewer, int index, int mode, const std::string& errors,
                        const std::string& exitText)
{
    RegionView& region = viewer.regions[index];
    if (!exitText.empty()) {
        const std::optional<qoripc::JSObject> result = script_exit_result(exitText);
        if (!result) {
            alert_format(viewer_ask(), "Invalid script exit code:\n%s", exitText.c_str());
            return;
        }
        if (!(mode & kShowLocal))
            return;
        show_editor_values(region.values);
        const int id = region.id;
        if (++viewer.nested_exits > kMaxNestedExits)
            alert_format(viewer_ask(), "Nesting level exceeded:\n%s", exitText.c_str());
        else
            handle_result(viewer, id, *result, ResultSource::ScriptExit);
        --viewer.nested_exits;
        return;
    }
    if (mode & kShowQuiet)
        return;
    if (index == viewer.current_region && viewer.result_output)
        viewer.result_output->value("-16");
    region.result = "-16";
    console_append(errors.c_str());
}

qorhtml::TimeSpec stampOf(const qoripc::JSObject& statistics, const char* name)
{
    const qoripc::JSObject& stamp = statistics(name);
    return qorhtml::TimeSpec(stamp("s").getInt(), stamp("ns").getInt());
}

void copyTerminalStatistics(DialogStatistics& terminal_statistics, const qoripc::JSObject& result)
{
    if (result.kind != qoripc::JSObject::kObject || !result.exists("statistics"))
        return;
    const qoripc::JSObject& statistics = result("statistics");
    terminal_statistics.start = stampOf(statistics, "start");
    terminal_statistics.css = stampOf(statistics, "css");
    terminal_statistics.html = stampOf(statistics, "html");
    terminal_statistics.draw = stampOf(statistics, "draw");
}

// The next dialog of a result, "" for none; a "load" query's values go to the region.
std::string nextDialog(const Viewer& viewer, RegionView& region, const qoripc::JSObject& result,
                       ResultSource source, int& code)
{
    if (code != -200) {
        const auto entry = region.returns.find(code);
        return entry == region.returns.end() ? std::string() : entry->second;
    }
    // a "load" without a URL text names no dialog (not one called "null")
    const std::string* text = result.kind == qoripc::JSObject::kObject ? result("url").getStringP() : nullptr;
    const std::string url = text ? *text : std::string();
    std::map<std::string, std::string> query;
    const std::string dialog = take_url_query(url, query);
    // a terminal names dialogs by itself: only those below the region's dialog root are opened
    // in application mode the root is the application's tree: the parent of its resource directory
    const std::string root = viewer.app_mode ? qorhtml::dirName(viewer.app_resource_dir) : region.root;
    if (source == ResultSource::Terminal && !terminal_url_allowed(dialog, region.basedir, root)) {
        qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogError, "No permission to load URL %s\n",
                        url.c_str());
        code = kRefusedUrl;
        return std::string();
    }
    for (auto& entry : query)
        region.values[entry.first] = std::move(entry.second);
    return dialog;
}

// The pause before a terminal gets the next dialog or the same one again after its answer: none
// after a local result, a terminal's answer that took its time or the first of a run of quick ones.
int64_t pauseAfter(TerminalRearm& rearm, ResultSource source)
{
    return source == ResultSource::Terminal ? rearm.pacing.pause_after_answer(qorgui::monotonic_ms()) : 0;
}

// The same dialog to the terminal again: at once after a local result, a terminal's answer that
// took its time or the first of a run that came at once, after a pause from the second on.
void rearmTerminal(Viewer& viewer, int index, ResultSource source)
{
    TerminalRearm& rearm = rearmOf(viewer, viewer.regions[index].id);
    const int64_t pause = pauseAfter(rearm, source);
    if (pause == 0) {
        show_region(viewer, index, kShowTerminal);
        return;
    }
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "terminal answered at once again: region %d sent again in %d ms\n", rearm.region_id,
                    static_cast<int>(pause));
    dropPendingSend(rearm);
    qorgui::add_timeout(static_cast<double>(pause) / 1000.0, rearmCb, &rearm);
}

// The next dialog of a result, shown here at once. On the terminal it follows the same pauses as
// the dialog sent again: at once after a single answer that came at once (a card already in the
// reader), after the pause from the second such answer in a row on (the pauses go on doubling), so
// dialogs whose return maps lead to each other, or to themselves, cannot flood the terminal either.
// What a script of the dialog brings at once during its template pass follows the same pause.
void showNextDialog(Viewer& viewer, int index, ResultSource source)
{
    if (source != ResultSource::Terminal || !viewer.terminal_connected) {
        show_region(viewer, index, kShowLocal | kShowTerminal);
        return;
    }
    TerminalRearm& rearm = rearmOf(viewer, viewer.regions[index].id);
    AnswerHandled answer(rearm, pauseAfter(rearm, source));
    show_region(viewer, index, kShowLocal | kShowTerminal);
}

} // namespace

void async_display_cb(void*, qorgui::UICBType, qorgui::UICBData&) {}

void show_region(Viewer& viewer, int index, int mode)
{
    if (index < 0 || index >= static_cast<int>(viewer.regions.size()))
        return;
    RegionView& region = viewer.regions[index];
    // a record left without a group by a bad layout line can show nothing
    if (!region.group)
        return;
    const std::string path = region.url;
    take_editor_values(region.values);
    if (!viewer.app_mode)
        gatherTestData(region);
    if (index == viewer.current_region && viewer.dialog_path_input)
        viewer.dialog_path_input->value(path.c_str());
    std::string text;
    read_html_file(path, (mode & kShowQuiet) != 0, text, viewer_ask());
    insertTemplates(region, text);

    std::map<std::string, std::string> values = region.values;
    HookUser user{&viewer, &region};
    qorhtml::ExtContext hooks = viewer_hook_table();
    hooks.user = &user;
    std::string errors, exitText;
    if (!qorhtml::htmlSubstitute(text, values, &region.catalog, errors, exitText, &hooks)) {
        templatePassFailed(viewer, index, mode, errors, exitText);
        return;
    }
    if (!qorhtml::expand_barcodes(text, false)) {
        if (!(mode & kShowQuiet))
            viewer_ask().alert("Invalid barcode(s)");
        return;
    }
    if (index == viewer.current_region)
        show_editor_values(region.values);

    if (!(mode & kShowLocal)) {
        mirrorOnTerminal(viewer, index, mode, path, text);
        return;
    }
    region_dialog_shown(viewer, region.id);
    viewer.pc_statistics = DialogStatistics();
    bool no_inputs = true;
    Fl_Group* dialog =
        create_dialog_widget(viewer, text, region.basedir, index, !qorhtml::is_whole_document(path, text),
                             region.values, &no_inputs, dialog_action_cb);
    region.no_inputs = no_inputs;
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "refresh dialog: {\"basedir\":\"%s\", \"text\":\"%s\"}\n", region.basedir.c_str(),
                    text.c_str());
    Fl_Group* group = region.group;
    group->clear();
    dialog->resize(group->x(), group->y(), group->w(), group->h());
    group->add(dialog);
    group->redraw();
    focus_dialog(dialog);
    mirrorOnTerminal(viewer, index, mode, path, text);
}

void terminal_dialog_sent(Viewer& viewer, int region_id)
{
    TerminalRearm& rearm = rearmOf(viewer, region_id);
    dropPendingSend(rearm);
    rearm.pacing.sent(qorgui::monotonic_ms());
}

void region_dialog_shown(Viewer& viewer, int region_id)
{
    TerminalRearm& rearm = rearmOf(viewer, region_id);
    dropPendingSend(rearm);
    // a dialog that a terminal's answer brought keeps the run of quick answers going
    if (!rearm.answering)
        rearm.pacing.restart();
}

void handle_result(Viewer& viewer, int region_id, const qoripc::JSObject& result, ResultSource source)
{
    const std::string json = result.dump();
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo, "handle result: %s\n",
                    qorgui::redactForLog(json).c_str());
    int code = result_code(result);
    if (code == -18)
        viewer_ask().alert("The dialog cannot be shown due to violating\nsecurity restrictions");
    copyTerminalStatistics(viewer.terminal_statistics, result);
    const int index = find_region_index(viewer.regions, region_id);
    if (index < 0)
        return;
    RegionView& region = viewer.regions[index];
    if (code != -304) {
        if (index == viewer.current_region && viewer.result_output)
            viewer.result_output->value(json.c_str());
        region.result = json;
    }
    take_editor_values(region.values);
    merge_result_values(result, region.values);
    const std::string next = nextDialog(viewer, region, result, source, code);
    show_editor_values(region.values);
    if (!next.empty()) {
        region.url = qorhtml::joinPath(region.basedir, next);
        region.stamp = dialog_mtime(region.url);
        region.basedir = qorhtml::dirName(region.url);
        showNextDialog(viewer, index, source);
    } else if (code >= -299 && viewer.terminal_connected) {
        rearmTerminal(viewer, index, source);
    }
}

void dialog_action_cb(Fl_Widget* widget, void* data)
{
    auto* dialog = dynamic_cast<qorgui::HtmlWidget*>(widget);
    if (!dialog)
        return;
    std::optional<qoripc::JSObject> result =
        local_dialog_result(qorgui::dialog_action(*dialog), qorgui::dialog_values(*dialog));
    if (!result)
        return;
    Viewer& viewer = viewer_of(dialog);
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(data));
    if (index < 0 || index >= static_cast<int>(viewer.regions.size()))
        return;
    // the result may replace this dialog: nothing of it is touched afterwards
    handle_result(viewer, viewer.regions[index].id, *result, ResultSource::LocalAction);
}

} // namespace panelscope
