#include "show_region.h"

#include "common/barcode/expand_barcodes.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "common/template/html_substitute.h"
#include "gui/service/dialog_requests.h"
#include "gui/service/display_properties.h"
#include "gui/service/page_files.h"
#include "gui/service/property_ids.h"
#include "gui/service/ui_adapt.h"
#include "main_window.h"
#include "result_handler.h"
#include "viewer/ask.h"
#include "viewer/dat_file.h"
#include "viewer/dialog_files.h"
#include "viewer/region_view.h"
#include "viewer/tools/console.h"
#include "viewer/tools/value_editor.h"
#include "viewer/viewer_state.h"
#include "viewer_hooks.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <vector>

namespace {

// Script exits handled from inside a template pass, counted while they run: a dialog whose script
// loads a dialog whose script loads ... ends here instead of exhausting the stack.
int gNestedExits = 0;
constexpr int kMaxNestedExits = 10;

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
std::string terminalStyleSheet()
{
    if (viewer_config.stylesheet.empty())
        return std::string();
    const size_t slash = config_path.find_last_of("/\\");
    if (slash == std::string::npos)
        return viewer_config.stylesheet;
    const std::string dir = slash == 0 ? std::string("/") : config_path.substr(0, slash);
    return qorhtml::joinPath(dir, viewer_config.stylesheet);
}

// The terminal's settings for a mirrored dialog of this region, on display 0.
void setTerminalProperties(const RegionView& region)
{
    using namespace qorgui;
    uiSetPropertyInt(0, UI_PROP_TIMEOUT, 2147483647); // the terminal never ends the dialog by itself
    uiSetPropertyInt(0, UI_PROP_DEFAULT_FONT_SIZE, viewer_config.dialog_font_size);
    uiSetPropertyString(0, UI_PROP_DEFAULT_FONT, viewer_config.dialog_font_name);
    uiSetPropertyString(0, UI_PROP_DECIMAL_SEPARATOR, viewer_config.decimal_separator);
    uiSetPropertyString(0, UI_PROP_THOUSANDS_SEPARATOR, viewer_config.thousands_separator);
    uiSetPropertyInt(0, UI_PROP_STATISTICS, 1);
    uiSetPropertyString(0, UI_PROP_KEYMAP, viewer_config.keymap);
    uiSetPropertyString(0, UI_PROP_RESOURCE_PATH, region.basedir);
    uiSetPropertyString(0, UI_PROP_APPDIR, app_mode ? app_flash_dir : std::string());
    uiSetPropertyString(0, UI_PROP_CSS, terminalStyleSheet());
}

// With mode bit 2 while connected, shows the region's dialog on the terminal too; its replies come
// through the transport.
void mirrorOnTerminal(int index, int mode, const std::string& path, const std::string& text)
{
    if (!(mode & kShowTerminal) || !terminal_connected)
        return;
    terminal_statistics = DialogStatistics();
    const std::string sent = has_html_extension(path) ? bodyContent(text) : text;
    RegionView& region = regions[index];
    {
        std::lock_guard<std::mutex> lock(region_mutex);
        setTerminalProperties(region);
        // the reply is matched by the message id of this request, stored before any reply is read
        qorgui::clearLastFormMessageId();
        region.txn = qorgui::uiInvokeAsync(0, region.id, region.values, sent, async_display_cb, nullptr);
        region.msg_id = qorgui::lastFormMessageId();
    }
    terminal_dialog_sent(region.id);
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
void templatePassFailed(int index, int mode, const std::string& errors, const std::string& exitText)
{
    RegionView& region = regions[index];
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
        if (++gNestedExits > kMaxNestedExits)
            alert_format(viewer_ask(), "Nesting level exceeded:\n%s", exitText.c_str());
        else
            handle_result(id, *result, ResultSource::ScriptExit);
        --gNestedExits;
        return;
    }
    if (mode & kShowQuiet)
        return;
    if (index == current_region && result_output)
        result_output->value("-16");
    region.result = "-16";
    console_append(errors.c_str());
}

} // namespace

void async_display_cb(void*, qorgui::UICBType, qorgui::UICBData&) {}

void show_region(int index, int mode)
{
    if (index < 0 || index >= static_cast<int>(regions.size()))
        return;
    RegionView& region = regions[index];
    // a record left without a group by a bad layout line can show nothing
    if (!region.group)
        return;
    const std::string path = region.url;
    take_editor_values(region.values);
    if (!app_mode)
        gatherTestData(region);
    if (index == current_region && dialog_path_input)
        dialog_path_input->value(path.c_str());
    std::string text;
    read_html_file(path, (mode & kShowQuiet) != 0, text, viewer_ask());
    insertTemplates(region, text);

    std::map<std::string, std::string> values = region.values;
    qorhtml::ExtContext hooks = viewer_hook_table();
    hooks.user = &region;
    std::string errors, exitText;
    if (!qorhtml::htmlSubstitute(text, values, &region.catalog, errors, exitText, &hooks)) {
        templatePassFailed(index, mode, errors, exitText);
        return;
    }
    if (!qorhtml::expand_barcodes(text, false)) {
        if (!(mode & kShowQuiet))
            viewer_ask().alert("Invalid barcode(s)");
        return;
    }
    if (index == current_region)
        show_editor_values(region.values);

    if (!(mode & kShowLocal)) {
        mirrorOnTerminal(index, mode, path, text);
        return;
    }
    region_dialog_shown(region.id);
    pc_statistics = DialogStatistics();
    bool no_inputs = true;
    Fl_Group* dialog = create_dialog_widget(text, region.basedir, index, !is_whole_document(path, text),
                                            region.values, &no_inputs);
    {
        // the transport's receive thread reads the flag under the region mutex
        std::lock_guard<std::mutex> lock(region_mutex);
        region.no_inputs = no_inputs;
    }
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "refresh dialog: {\"basedir\":\"%s\", \"text\":\"%s\"}\n", region.basedir.c_str(),
                    text.c_str());
    Fl_Group* group = region.group;
    group->clear();
    dialog->resize(group->x(), group->y(), group->w(), group->h());
    group->add(dialog);
    group->redraw();
    focus_dialog(dialog);
    mirrorOnTerminal(index, mode, path, text);
}
