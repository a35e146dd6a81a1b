#pragma once

#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>

#include <optional>

namespace panelscope {

// One step between the cells of a table editor: dx cells across, dy rows down.
struct NavStep {
    int dx = 0;
    int dy = 0;
};

// The keys that move a table's input field instead of reaching it: Tab (1, 0), with Shift (-1, 0);
// Enter and keypad Enter (0, 1), with Shift (0, -1); Up (0, -1); Down (0, 1). Nothing for any
// other key.
std::optional<NavStep> kbd_nav_step(int key, bool shift);

// A toolkit input field (Fl_Input or Fl_Int_Input) whose navigation keys go to `nav_hook` with
// `nav_data` instead of the field, while a hook is set.
template <class T> class KbdNavWidget : public T {
public:
    KbdNavWidget(int x, int y, int w, int h, const char* label = nullptr) : T(x, y, w, h, label) {}
    ~KbdNavWidget() override = default;
    int handle(int event) override;

    void (*nav_hook)(void* data, int dx, int dy) = nullptr;
    void* nav_data = nullptr;
};

extern template class KbdNavWidget<Fl_Input>;
extern template class KbdNavWidget<Fl_Int_Input>;

} // namespace panelscope
