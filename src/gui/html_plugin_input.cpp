#include "gui/html_plugin_input.h"

#include "common/base/log.h"
#include "gui/element_look.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>

#include <cstdlib>

namespace qorgui {

namespace {

constexpr const char* kLogSource = "../src/gui/htmlwidget";
constexpr double kPollPeriod = 0.5;

void log_missing(const char* function, const std::string& library)
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Symbol %s missing in %s\n", function,
                    library.c_str());
}

} // namespace

HtmlWidget::HtmlPluginInput::HtmlPluginInput(HtmlWidget* owner, const std::string& attribute) : owner(owner)
{
    const PluginCall parsed = parse_plugin_attribute(attribute);
    const std::optional<InputPlugin> plugin = find_input_plugin(parsed.library);
    if (!plugin) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Could not find input plugin %s\n",
                        parsed.library.c_str());
        return;
    }
    input_start = plugin->start;
    input_poll = plugin->poll;
    input_end = plugin->end;
    if (!input_start)
        log_missing("input_start", parsed.library);
    if (!input_poll)
        log_missing("input_poll", parsed.library);
    if (!input_end)
        log_missing("input_end", parsed.library);
    if (input_start && input_poll && input_end) {
        char* message = nullptr;
        handle = input_start(parsed.argument.c_str(), &message);
        if (message) {
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Input plugin: %s\n", message);
            std::free(message);
        }
    }
    if (handle) {
        add_timeout(kPollPeriod, poll, this);
        return;
    }
    // not started: input_end is never called
    input_start = nullptr;
    input_poll = nullptr;
    input_end = nullptr;
}

HtmlWidget::HtmlPluginInput::~HtmlPluginInput()
{
    remove_timeout(poll, this);
    if (handle)
        input_end(handle);
    leave_inputs(*owner, this);
}

void HtmlWidget::HtmlPluginInput::poll(void* data)
{
    auto* input = static_cast<HtmlPluginInput*>(data);
    char* result = input->input_poll(input->handle);
    if (!result) {
        add_timeout(kPollPeriod, poll, input);
        return;
    }
    input->set_value(result);
    // the value holds a copy: the plugin's text is freed here, once, before the action may
    // replace the dialog and destroy this input; polling has ended
    std::free(result);
    HtmlWidget* owner = input->owner;
    // a timer's action: no event, so no touch beep and no activity
    Fl::e_number = 0;
    owner->do_command(input);
}

} // namespace qorgui
