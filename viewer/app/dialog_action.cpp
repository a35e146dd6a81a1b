/*
 * Turns an action in a dialog widget into a result for the region whose index travels in the
 * callback data, and hands that result on under the region's id.
 */
#include "result_handler.h"

#include "gui/dialog_values.h"
#include "gui/htmlwidget.h"
#include "viewer/files/region_view.h"

#include <cstdint>

void dialog_action_cb(Fl_Widget* widget, void* data)
{
    auto* dialog = dynamic_cast<qorgui::HtmlWidget*>(widget);
    if (!dialog)
        return;
    std::optional<qoripc::JSObject> result =
        local_dialog_result(qorgui::dialog_action(*dialog), qorgui::dialog_values(*dialog));
    if (!result)
        return;
    // The index may be older than the current list of regions, so its range is checked first.
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(data));
    if (index < 0 || index >= static_cast<int>(regions.size()))
        return;
    // the result may replace this dialog: nothing of it is touched afterwards
    handle_result(regions[index].id, *result, ResultSource::LocalAction);
}
