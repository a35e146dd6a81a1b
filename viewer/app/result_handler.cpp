#include "result_handler.h"

#include "common/base/log.h"
#include "common/fs/path.h"
#include "gui/htmlwidget.h"
#include "gui/service/log_redact.h"
#include "gui/widgets/timer.h"
#include "main_window.h"
#include "show_region.h"
#include "viewer/ask.h"
#include "viewer/dialog_files.h"
#include "viewer/rearm_pacing.h"
#include "viewer/region_view.h"
#include "viewer/tools/value_editor.h"
#include "viewer/viewer_state.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Output.H>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kRefusedUrl = -7;

qorhtml::TimeSpec stampOf(const qoripc::JSObject& statistics, const char* name)
{
    const qoripc::JSObject& stamp = statistics(name);
    return qorhtml::TimeSpec(stamp("s").getInt(), stamp("ns").getInt());
}

void copyTerminalStatistics(const qoripc::JSObject& result)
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
std::string nextDialog(RegionView& region, const qoripc::JSObject& result, ResultSource source, int& code)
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
    const std::string root = app_mode ? qorhtml::dirName(app_resource_dir) : region.root;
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

// What a key button's virtual-key code gives as key symbol and text.
struct KeyEvent {
    int keysym = 0;
    const char* text = "";
};

KeyEvent keyEventFor(int code)
{
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (code >= 48 && code <= 57)
        return {code, kDigits[code - 48]};
    if (code >= 112 && code <= 123)
        return {FL_F + (code - 111), ""};
    switch (code) {
    case 8:
        return {FL_BackSpace, ""};
    case 13:
        return {FL_Enter, ""};
    case 27:
        return {FL_Escape, ""};
    case 106:
        return {'*', "*"};
    case 191:
        return {'#', "#"};
    default:
        return {0, ""};
    }
}

// The toolkit's event globals, put back after a simulated key.
struct SavedEvent {
    int keysym = Fl::e_keysym;
    char* text = Fl::e_text;
    int length = Fl::e_length;
    int state = Fl::e_state;
    int number = Fl::e_number;

    ~SavedEvent()
    {
        Fl::e_keysym = keysym;
        Fl::e_text = text;
        Fl::e_length = length;
        Fl::e_state = state;
        Fl::e_number = number;
    }
};

bool insideDisplayGroup(const Fl_Widget* widget)
{
    for (; widget; widget = widget->parent())
        if (widget == display_group)
            return true;
    return false;
}

// Offers `event` to each widget of the chain in turn until one takes it; false when none did.
// A widget deleted by its own handling ends the walk (its parents may be gone with it).
bool offerAlongChain(const std::vector<std::unique_ptr<Fl_Widget_Tracker>>& chain, int event, bool& deleted)
{
    for (const auto& tracker : chain) {
        if (tracker->deleted())
            continue;
        Fl_Widget* widget = tracker->widget();
        Fl::e_number = event;
        const int taken = widget->handle(event);
        if (tracker->deleted()) {
            deleted = true;
            return taken != 0;
        }
        if (taken)
            return true;
    }
    return false;
}

void sendShortcut()
{
    Fl::e_number = FL_SHORTCUT;
    display_group->handle(FL_SHORTCUT);
}

// The re-sends of one region's dialog to the terminal; the pending one's timeout names the record.
struct Rearm {
    int region_id = 0;
    RearmPacing pacing;
};

// By region id, kept to the end of the process: a pending timeout may name a record.
Rearm& rearmOf(int region_id)
{
    static std::map<int, Rearm>* const table = new std::map<int, Rearm>;
    Rearm& rearm = (*table)[region_id];
    rearm.region_id = region_id;
    return rearm;
}

void rearmCb(void* data)
{
    const int index = find_region_index(regions, static_cast<Rearm*>(data)->region_id);
    if (index >= 0 && terminal_connected)
        show_region(index, kShowTerminal);
}

// The same dialog to the terminal again: at once after a local result or a terminal's answer that
// took its time, after a pause when the terminal answered at once.
void rearmTerminal(int index, ResultSource source)
{
    Rearm& rearm = rearmOf(regions[index].id);
    const int64_t pause =
        source == ResultSource::Terminal ? rearm.pacing.pause_after_answer(qorgui::monotonic_ms()) : 0;
    if (pause == 0) {
        show_region(index, kShowTerminal);
        return;
    }
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "terminal answered at once: region %d sent again in %d ms\n", rearm.region_id,
                    static_cast<int>(pause));
    qorgui::remove_timeout(rearmCb, &rearm);
    qorgui::add_timeout(static_cast<double>(pause) / 1000.0, rearmCb, &rearm);
}

} // namespace

void terminal_dialog_sent(int region_id)
{
    Rearm& rearm = rearmOf(region_id);
    qorgui::remove_timeout(rearmCb, &rearm);
    rearm.pacing.sent(qorgui::monotonic_ms());
}

void region_dialog_shown(int region_id)
{
    Rearm& rearm = rearmOf(region_id);
    qorgui::remove_timeout(rearmCb, &rearm);
    rearm.pacing.restart();
}

void handle_result(int region_id, const qoripc::JSObject& result, ResultSource source)
{
    const std::string json = result.dump();
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo, "handle result: %s\n",
                    qorgui::redactForLog(json).c_str());
    int code = result_code(result);
    if (code == -18)
        viewer_ask().alert("The dialog cannot be shown due to violating\nsecurity restrictions");
    copyTerminalStatistics(result);
    const int index = find_region_index(regions, region_id);
    if (index < 0)
        return;
    RegionView& region = regions[index];
    if (code != -304) {
        if (index == current_region && result_output)
            result_output->value(json.c_str());
        region.result = json;
    }
    take_editor_values(region.values);
    merge_result_values(result, region.values);
    const std::string next = nextDialog(region, result, source, code);
    show_editor_values(region.values);
    if (!next.empty()) {
        region.url = qorhtml::joinPath(region.basedir, next);
        region.stamp = dialog_mtime(region.url);
        region.basedir = qorhtml::dirName(region.url);
        show_region(index, kShowLocal | kShowTerminal);
    } else if (code >= -299 && terminal_connected) {
        rearmTerminal(index, source);
    }
}

void dialog_statistics_cb(qorgui::HtmlWidget* widget, void*)
{
    if (!widget)
        return;
    pc_statistics.start = widget->stamps.start;
    pc_statistics.css = widget->stamps.css;
    pc_statistics.html = widget->stamps.html;
    pc_statistics.draw = widget->stamps.draw;
}

void key_button_cb(Fl_Widget* widget, void* data)
{
    if (!widget || !data || !display_group)
        return;
    const KeyEvent key = keyEventFor(static_cast<const KeyButtonRecord*>(data)->code);
    SavedEvent saved;
    static char text[2];
    std::snprintf(text, sizeof text, "%s", key.text);
    Fl::e_keysym = key.keysym;
    Fl::e_text = text;
    Fl::e_length = static_cast<int>(std::strlen(text));
    Fl::e_state = 0;

    Fl_Widget* focus = Fl::focus();
    const bool lateFunctionKey = key.keysym >= FL_F + 9 && key.keysym <= FL_F + 12;
    if (!lateFunctionKey || !insideDisplayGroup(focus)) {
        sendShortcut();
        return;
    }
    std::vector<std::unique_ptr<Fl_Widget_Tracker>> chain;
    for (Fl_Widget* w = focus; w; w = w->parent())
        chain.push_back(std::make_unique<Fl_Widget_Tracker>(w));
    bool deleted = false;
    if (offerAlongChain(chain, FL_KEYBOARD, deleted)) {
        if (!deleted)
            offerAlongChain(chain, FL_KEYUP, deleted);
    } else if (!deleted && display_group) {
        sendShortcut();
    }
}

void result_output_cb(Fl_Widget* widget, void*)
{
    const auto* output = static_cast<Fl_Output*>(widget);
    if (!output)
        return;
    viewer_ask().message(result_message(output->value() ? output->value() : ""));
}
