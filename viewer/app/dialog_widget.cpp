#include "show_region.h"

#include "common/css/css.h"
#include "common/fs/path.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/timer.h"
#include "result_handler.h"
#include "viewer.h"
#include "viewer/files/region_view.h"

#include <FL/Fl_Group.H>

#include <boost/make_shared.hpp>

#include <cctype>
#include <cstdint>

namespace {

constexpr int kDialogWidth = 240;
constexpr int kDialogHeight = 320;

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The dialog's style sheet: the application's app.css in application mode, else the gui.ini's
// sheet beside the gui.ini, else an empty one.
void loadStyleSheet(qorgui::HtmlWidget& dialog)
{
    if (app_mode) {
        dialog.set_property(2003, qorhtml::dirName(app_resource_dir));
        dialog.load_css_file(qorhtml::joinPath(app_resource_dir, "app.css"));
    } else if (!viewer_config.stylesheet.empty()) {
        dialog.load_css_file(qorhtml::joinPath(qorhtml::dirName(config_path), viewer_config.stylesheet));
    } else {
        dialog.css = boost::make_shared<qorhtml::CSS>();
    }
    dialog.stamps.css = qorgui::realtime_now();
}

} // namespace

Fl_Group* create_dialog_widget(const std::string& text, const std::string& basedir, int index, bool fragment,
                               std::map<std::string, std::string> values, bool* no_inputs)
{
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    auto* group = new Fl_Group(0, 0, kDialogWidth, kDialogHeight);
    auto* dialog = new qorgui::HtmlWidget(0, 0, kDialogWidth, kDialogHeight);
    dialog->user_data(reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    dialog->callback(dialog_action_cb);
    dialog->stats_hook = dialog_statistics_cb;
    dialog->default_font = lowerCase(viewer_config.dialog_font_name);
    dialog->default_font_size = viewer_config.dialog_font_size;
    dialog->set_property(2000, viewer_config.decimal_separator);
    dialog->set_property(2001, viewer_config.thousands_separator);
    dialog->set_property(2002, viewer_config.keymap);
    dialog->set_property(2004, app_flash_dir);
    if (index >= 0 && index < static_cast<int>(regions.size())) {
        const RegionView& region = regions[index];
        dialog->set_property(0, region.password_char);
        dialog->set_property(1, region.pin_auto_enter ? 1 : 0);
        dialog->set_property(2, region.pin_clear_all ? 1 : 0);
        dialog->set_property(3, region.pin_bypass_key);
        dialog->set_property(4, region.pin_algorithm);
    }
    loadStyleSheet(*dialog);
    dialog->load_html(text, basedir, fragment);
    group->resizable(dialog);
    group->end();
    Fl_Group::current(saved);
    for (qorhtml::HtmlCore::Input* input : dialog->inputs) {
        const auto value = values.find(input->name());
        if (value != values.end())
            input->set_value(value->second);
    }
    if (no_inputs)
        *no_inputs = dialog->inputs.empty();
    return group;
}

void focus_dialog(Fl_Group* dialog)
{
    if (dialog && dialog->children() > 0)
        if (auto* widget = dynamic_cast<qorgui::HtmlWidget*>(dialog->child(0)))
            widget->focus_first_input();
}
