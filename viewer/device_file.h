#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

class Ask;

// Device definition files (".def"): the terminal's name, model, shape picture, display rectangle
// and key rectangles, in pixels of the picture, origin at its top-left corner.

// The four keys of one rectangle section as written; a missing key is not present.
struct DeviceRectText {
    std::optional<std::string> x_pos;
    std::optional<std::string> y_pos;
    std::optional<std::string> width;
    std::optional<std::string> height;
};

// One on-screen key: its section and the Windows virtual-key code its button sends.
struct DeviceKey {
    const char* section;
    int code;
};

// The 25 key sections in the order their buttons are created.
constexpr int kDeviceKeyCount = 25;
extern const std::array<DeviceKey, kDeviceKeyCount> kDeviceKeys;

// What a device file says.
struct DeviceDefinition {
    std::string path;
    std::string name = "Unknown";                                    // [terminal] name: the window title
    std::string model_id = "unknown";                                // [terminal] model_id
    std::string image;                                               // [terminal] image, "" when missing
    std::optional<DeviceRectText> display;                           // [terminal_display], when present
    std::array<std::optional<DeviceRectText>, kDeviceKeyCount> keys; // in kDeviceKeys order
};

// Reads a device file. An unreadable file alerts "Failed to open %s: %s" (the path and the
// reason) and gives false; one with a syntax error alerts "%s: Syntax error in line %d" and gives
// false.
bool read_device_definition(const std::string& path, DeviceDefinition& device, Ask& ask);

// The display code of a model id from the built-in model table ("240x320C15T" for K480),
// nothing for a model the table does not know.
std::optional<std::string> display_code_for_model(const std::string& model_id);

// The window around a shape picture of N x H pixels: 300 wide with the picture centred (shift
// (300 - N) / 2) when N < 300, else N wide with shift 0; H + 75 high, the picture at y 75.
struct WindowGeometry {
    int width = 0;
    int height = 0;
    int shape_x = 0;
};
WindowGeometry window_geometry(int picture_width, int picture_height);

// The shape box in window coordinates: (shape_x, 75) with the picture's size.
struct ShapeBox {
    int x = 0;
    int y = 75;
    int w = 0;
    int h = 0;
};

// A rectangle in picture coordinates after correction.
struct DeviceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Reads one rectangle section and corrects it against the shape box's edges in window coordinates
// (so the y bound lies 75 beyond the picture), showing a message for each correction. False,
// `rect` untouched, when the section is missing or has no x_pos; keys that are missing keep the
// values `rect` holds.
bool correct_device_rect(const std::optional<DeviceRectText>& text, const ShapeBox& box,
                         const std::string& section, const std::string& path, DeviceRect& rect, Ask& ask);

// Where a widget goes in the window, or hidden.
struct Placement {
    bool shown = false;
    int x = 0;
    int y = 0;
    int w = 1;
    int h = 1;
};

// Everything a device file places, for a picture of that size.
struct DeviceLayout {
    WindowGeometry window;
    ShapeBox shape;
    Placement display;                           // hidden: (shape_x, 75), 1 x 1
    std::array<Placement, kDeviceKeyCount> keys; // in kDeviceKeys order
};

// Lays out a device for its picture: the window geometry, the display group (alerting "[terminal_display]
// section is missing or incorrect in %s!" when it cannot be placed) and every key (a key section
// without x_pos hides its key; one with only x_pos gives a 0 x 0 key).
DeviceLayout layout_device(const DeviceDefinition& device, int picture_width, int picture_height, Ask& ask);

// The window title: the device's name, with " (HB App Mode)" in application mode.
std::string device_title(const DeviceDefinition& device, bool app_mode);

// The candidates for the device picture: the image name unchanged, then joined to the directory of
// the device file.
std::array<std::string, 2> device_picture_candidates(const DeviceDefinition& device);

// Loads a picture file (the toolkit's shared image loader on the desktop); true when it did.
using PictureLoader = std::function<bool(const std::string& path)>;

// The picture steps of reading a device file: the image key (alerting "image key is missing in
// [terminal] section of %s!" and keeping the current picture when there is none), its candidates,
// then the default picture "k480_shape.png" with the messages of each fallback. False after "Can't
// read default shape (%s)." when no picture could be had: the device is then not laid out.
bool load_device_picture(const DeviceDefinition& device, bool have_picture, const PictureLoader& load,
                         Ask& ask);
