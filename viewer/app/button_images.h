#pragma once

class Fl_RGB_Image;

namespace panelscope {

// The pictures on the main window's buttons, RGBA (depth 4), built from pixel data in this
// program on first use and kept for the life of the process.
enum class ButtonImage {
    Camera,         // 20 x 20: the screenshot button
    CameraInactive, // 20 x 20: the screenshot button while it is busy
    Reload,         // 11 x 12: a circular arrow
    TerminalCross,  // 20 x 17: a terminal with a red cross (not connected)
    TerminalTick,   // 20 x 17: a terminal with a green tick (connected)
};

Fl_RGB_Image* button_image(ButtonImage which);

} // namespace panelscope
