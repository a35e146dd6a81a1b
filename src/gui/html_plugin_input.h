#pragma once

#include "gui/htmlwidget.h"
#include "gui/plugins/input_plugins.h"

#include <string>

namespace qorgui {

// A "plugin" element (kind 17): its input comes from an input plugin of the process-wide registry,
// started with the element's argument text and polled every 0.5 s; the text the plugin delivers
// becomes the element's value and runs its action, once. No widget, no room on the page.
class HtmlWidget::HtmlPluginInput : public HtmlWidget::WidgetlessInput {
public:
    // `attribute` is the element's "plugin" attribute: the plugin's name, then white space and the
    // argument text. A plugin that is missing, lacks a function or does not start leaves the
    // element inert (the first two are logged).
    HtmlPluginInput(HtmlWidget* owner, const std::string& attribute);
    // Stops polling, ends a started plugin (finished or not) and leaves the owner's input list.
    ~HtmlPluginInput() override;
    HtmlPluginInput(const HtmlPluginInput&) = delete;
    HtmlPluginInput& operator=(const HtmlPluginInput&) = delete;

    // The timer, the input its datum.
    static void poll(void* data);

    HtmlWidget* owner;
    void* handle = nullptr;
    InputStartFunction input_start = nullptr;
    InputPollFunction input_poll = nullptr;
    InputEndFunction input_end = nullptr;
};

} // namespace qorgui
