// The dialog's action language on arbitrary text: a page (every line that does not start with '!')
// whose elements carry actions, then up to 32 actions ('!' lines) run as an element would run them.
// After '!' an optional digit is the toolkit's event number of the firing and an optional 'd' makes
// the application replace the dialog in its callback. Each
// element's own action runs afterwards. Offsets stay inside the document and nothing is touched
// once the dialog is gone.
#include "../tests/gui/test_dialog.h"

#include "gui/htmlwidget.h"
#include "gui/widgets/key_injection.h"
#include "gui/widgets/manual_clock.h"

#include <FL/Fl.H>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr int kMaxActions = 32;
constexpr int kMaxElementRuns = 32;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void check_offsets(const qorgui::HtmlWidget& dialog)
{
    check(dialog.scroll_x >= 0 && dialog.scroll_y >= 0);
    if (dialog.scroll_flags & 2)
        check(int64_t(dialog.scroll_x) <= int64_t(dialog.zoomed_doc_width()) - dialog.w());
    if (dialog.scroll_flags & 1)
        check(int64_t(dialog.scroll_y) <= int64_t(dialog.zoomed_doc_height()) - dialog.h());
    check(!qorgui::key_injection_active);
}

struct Action {
    int event = 0;
    bool replaces = false;
    std::string text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string html;
    std::vector<Action> actions;
    for (size_t start = 0; start < input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] != '!') {
            html += line + "\n";
            continue;
        }
        if (actions.size() >= kMaxActions)
            continue;
        Action a;
        size_t at = 1;
        if (at < line.size() && line[at] >= '0' && line[at] <= '9')
            a.event = line[at++] - '0';
        if (at < line.size() && line[at] == 'd') {
            a.replaces = true;
            ++at;
        }
        a.text = line.substr(at);
        actions.push_back(a);
    }

    qorgui::ManualClock clock;
    qortest::Region region;
    qortest::TestDialog* dialog = region.dialog;
    qortest::ActionRecorder recorder;
    recorder.log = dialog->log;
    recorder.region = &region.group;
    dialog->callback(qortest::record_action, &recorder);
    dialog->load_html(html, ".", false);
    Fl_Widget_Tracker alive(dialog);
    for (const Action& a : actions) {
        // the trigger is one of the dialog's children, so that it goes with the dialog
        auto* trigger = new qortest::TestInput(dialog, 12, dialog->log);
        dialog->add(trigger);
        trigger->set_action(a.text);
        recorder.delete_dialog = a.replaces;
        Fl::e_number = a.event;
        dialog->do_command(trigger);
        if (alive.deleted())
            return 0;
        check_offsets(*dialog);
        dialog->log->clear();
    }
    recorder.delete_dialog = false;
    for (size_t i = 0; i < dialog->inputs.size() && i < kMaxElementRuns; ++i) {
        Fl::e_number = 0;
        dialog->do_command(dialog->inputs[i]);
        check_offsets(*dialog);
        dialog->log->clear();
    }
    clock.advance(1000);
    Fl::e_number = 0;
    Fl::focus(nullptr);
    return 0;
}
