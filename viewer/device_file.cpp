/*
 * Reads a device description from an ini file and turns it into the geometry of the viewer's
 * window. Reading keeps rectangles as text, so a missing section or key stays distinct from an
 * empty value; layout_device later parses and corrects them, once the picture's size is known.
 * Problems go to the Ask object passed in: a correction is a message and the work goes on, while
 * an unreadable or malformed file is an alert and fails. The picture is loaded through a function
 * of the caller, with a default shape as the last resort.
 */
#include "device_file.h"

#include "ask.h"
#include "common/base/ini_file.h"
#include "common/base/saturate.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "dialog_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

// The order is shared: the same index picks a key's section here, its text in
// DeviceDefinition::keys and its place in DeviceLayout::keys. Moving a row moves it for the users
// of those arrays too.
const std::array<DeviceKey, kDeviceKeyCount> kDeviceKeys = {{
    {"terminal_key_0", 48},      {"terminal_key_1", 49},      {"terminal_key_2", 50},
    {"terminal_key_3", 51},      {"terminal_key_4", 52},      {"terminal_key_5", 53},
    {"terminal_key_6", 54},      {"terminal_key_7", 55},      {"terminal_key_8", 56},
    {"terminal_key_9", 57},      {"terminal_key_F01", 112},   {"terminal_key_F02", 113},
    {"terminal_key_F03", 114},   {"terminal_key_F04", 115},   {"terminal_key_F05", 116},
    {"terminal_key_F06", 117},   {"terminal_key_F07", 118},   {"terminal_key_F08", 119},
    {"terminal_key_F09", 120},   {"terminal_key_F10", 121},   {"terminal_key_F11", 122},
    {"terminal_key_F12", 123},   {"terminal_key_cancel", 27}, {"terminal_key_back", 8},
    {"terminal_key_return", 13},
}};

namespace {

// The picture starts this far below the window's top; window_geometry adds the same amount to the
// height.
constexpr int kShapeTop = 75;
constexpr const char* kDefaultPicture = "k480_shape.png";

struct ModelCode {
    const char* model;
    const char* code;
};

// Searched from the top for an exact, case-sensitive match: "K440" gives "240x320C15T", "k440"
// gives nothing.
constexpr ModelCode kModels[] = {
    {"K110", "160x120M15N"}, {"K120", "128x32M15N"},  {"K121", "128x32M15N"},   {"K130", "128x32M15N"},
    {"K420", "128x32M15N"},  {"K140", "320x240C15N"}, {"Finch", "480x272C13T"}, {"Heron", "800x480C13T"},
    {"K310", "128x64M16N"},  {"K311", "128x64M16N"},  {"K320", "128x64M16N"},   {"K410", "128x64M24N"},
    {"K470", "128x64M24N"},  {"K411", "320x240C24N"}, {"K430", "320x240C24N"},  {"K440", "240x320C15T"},
    {"K450", "240x320C15T"}, {"K460", "240x320C15T"}, {"K480", "240x320C15T"},  {"K490", "240x320C15T"},
    {"K510", "320x480C15T"}, {"K520", "320x480C15T"}, {"K530", "240x320C21N"},  {"K540", "240x320C21N"},
    {"K550", "854x480C15T"}, {"K560", "854x480C0T"},
};

std::optional<std::string> key(const IniFile& ini, const std::string& section, const char* name)
{
    // a value that cannot be a key's own ("\n" never is) tells a missing key from an empty one
    const std::string missing("\n");
    // An absent key becomes nullopt, which later keeps a default; a key with an empty value
    // becomes an empty string.
    const std::string value = ini.get(section, name, missing);
    if (value == missing)
        return std::nullopt;
    return value;
}

std::optional<DeviceRectText> rectText(const IniFile& ini, const std::string& section)
{
    // A missing section gives no rectangle at all, while a section without keys gives a rectangle
    // of four missing texts.
    if (ini.sections.find(section) == ini.sections.end())
        return std::nullopt;
    return DeviceRectText{key(ini, section, "x_pos"), key(ini, section, "y_pos"), key(ini, section, "width"),
                          key(ini, section, "height")};
}

// The corrections of one rectangle section, each shown as "<name> defined to <value> for <section>
// in <file>! It will be corrected to <to>."
struct RectCorrector {
    // References to the caller's objects, so a corrector must not outlive the call that makes it.
    const std::string& section;
    const std::string& path;
    Ask& ask;

    int corrected(const char* name, int value, int to) const
    {
        // Reports the old value before the new one replaces it, so two faults in one number give
        // two messages.
        message_format(ask, "%s defined to %d for %s in %s! It will be corrected to %d.", name, value,
                       section.c_str(), path.c_str(), to);
        return to;
    }
    // A position: not negative, and not beyond the bound (else `to`).
    int edge(const char* name, const std::string& text, int64_t bound, int to) const
    {
        // Text without digits reads as 0 and a number too large for int as the largest int, which
        // the bound then catches. With bound 270 and `to` 30, "300" becomes 30, "-5" becomes 0 and
        // "270" passes.
        int value = qorhtml::atoiSaturated(text.c_str());
        if (value < 0)
            value = corrected(name, value, 0);
        if (value > bound)
            value = corrected(name, value, to);
        return value;
    }
    // A size: at least 1, and not beyond the room left.
    int size(const char* name, const std::string& text, int64_t room) const
    {
        // With 170 left, "200" becomes 170, and "0" or text without digits becomes 1. The room is
        // checked last, so it wins over the minimum.
        int value = qorhtml::atoiSaturated(text.c_str());
        if (value <= 0)
            value = corrected(name, value, 1);
        // The room is 64-bit so that the caller's sums cannot overflow; it is narrowed when it
        // becomes the size.
        if (value > room)
            value = corrected(name, value, qorhtml::saturate_int32(room));
        return value;
    }
};

// Whether the file opens for reading; the system's error number when not.
int openError(const std::string& path)
{
    // Opened and closed again just to learn whether it can be read. O_CLOEXEC keeps the descriptor
    // out of a program started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Zero means success to the callers, so a failure that left errno at 0 is reported as ENOENT.
    if (fd < 0)
        return errno ? errno : ENOENT;
    ::close(fd);
    return 0;
}

Placement place(bool shown, const ShapeBox& shape, const DeviceRect& rect)
{
    Placement p;
    // A hidden control is put at the shape's top left corner and keeps the default size of a
    // Placement.
    p.shown = shown;
    p.x = shape.x;
    p.y = kShapeTop;
    if (shown) {
        // Rectangles are relative to the picture: with the shape at x 30, an x_pos of 10 lands at
        // 40 in the window. The sum is made in 64 bits and then limited to int.
        p.x = qorhtml::saturate_int32(int64_t(shape.x) + rect.x);
        p.y = qorhtml::saturate_int32(int64_t(kShapeTop) + rect.y);
        p.w = rect.width;
        p.h = rect.height;
    }
    return p;
}

} // namespace

bool read_device_definition(const std::string& path, DeviceDefinition& device, Ask& ask)
{
    const IniFile ini(path);
    // The error line is -1 when the file could not be read, else the positive number of the line
    // with the syntax error.
    if (ini.errorLine == -1) {
        alert_format(ask, "Failed to open %s: %s", path.c_str(),
                     read_failure_text(path, IniFile::kMaxFileSize).c_str());
        return false;
    }
    if (ini.errorLine > 0) {
        alert_format(ask, "%s: Syntax error in line %d", path.c_str(), static_cast<int>(ini.errorLine));
        return false;
    }
    // Filled apart from the caller's object, which therefore keeps its old device when the file
    // fails.
    DeviceDefinition read;
    read.path = path;
    // A missing name, model or image does not fail the read; the image is checked when the picture
    // is loaded.
    read.name = ini.get("terminal", "name", "Unknown");
    read.model_id = ini.get("terminal", "model_id", "unknown");
    read.image = ini.get("terminal", "image", "");
    read.display = rectText(ini, "terminal_display");
    for (size_t i = 0; i < kDeviceKeys.size(); ++i)
        read.keys[i] = rectText(ini, kDeviceKeys[i].section);
    device = std::move(read);
    return true;
}

std::optional<std::string> display_code_for_model(const std::string& model_id)
{
    for (const ModelCode& entry : kModels)
        if (model_id == entry.model)
            return std::string(entry.code);
    return std::nullopt;
}

WindowGeometry window_geometry(int picture_width, int picture_height)
{
    WindowGeometry g;
    // The window is at least 300 wide and a narrower picture is centred: a width of 240 gives a
    // shape_x of (300 - 240) / 2 = 30. A picture 400 high gives a window height of 475.
    if (picture_width < 300) {
        g.width = 300;
        g.shape_x = (300 - picture_width) / 2;
    } else {
        g.width = picture_width;
    }
    g.height = qorhtml::saturate_int32(int64_t(picture_height) + kShapeTop);
    return g;
}

bool correct_device_rect(const std::optional<DeviceRectText>& text, const ShapeBox& box,
                         const std::string& section, const std::string& path, DeviceRect& rect, Ask& ask)
{
    // A missing or empty x_pos alone marks the rectangle as not shown, and `rect` stays untouched.
    // Any other missing key keeps the value that `rect` came in with.
    if (!text || !text->x_pos || text->x_pos->empty())
        return false;
    const RectCorrector fix{section, path, ask};
    // Corrected on a copy, position before size: the room for the width is counted from the
    // corrected x, and that for the height from the final y.
    DeviceRect r = rect;
    r.x = fix.edge("x_pos", *text->x_pos, int64_t(box.x) + box.w, box.x);
    if (text->y_pos)
        r.y = fix.edge("y_pos", *text->y_pos, int64_t(box.y) + box.h, box.y);
    if (text->width)
        r.width = fix.size("width", *text->width, int64_t(box.x) + box.w - r.x);
    if (text->height)
        r.height = fix.size("height", *text->height, int64_t(box.y) + box.h - r.y);
    rect = r;
    return true;
}

DeviceLayout layout_device(const DeviceDefinition& device, int picture_width, int picture_height, Ask& ask)
{
    DeviceLayout layout;
    // The window comes first because the shape's box needs its shape_x, and the rectangles are
    // then corrected against that box.
    layout.window = window_geometry(picture_width, picture_height);
    layout.shape = {layout.window.shape_x, kShapeTop, picture_width, picture_height};
    DeviceRect display;
    const bool shown =
        correct_device_rect(device.display, layout.shape, "terminal_display", device.path, display, ask);
    // A missing display is reported but does not stop the layout. A missing key is hidden without
    // a word, as a device need not have them all.
    if (!shown)
        alert_format(ask, "[terminal_display] section is missing or incorrect in %s!", device.path.c_str());
    layout.display = place(shown, layout.shape, display);
    for (size_t i = 0; i < kDeviceKeys.size(); ++i) {
        DeviceRect rect;
        const bool keyShown =
            correct_device_rect(device.keys[i], layout.shape, kDeviceKeys[i].section, device.path, rect, ask);
        layout.keys[i] = place(keyShown, layout.shape, rect);
    }
    return layout;
}

std::string device_title(const DeviceDefinition& device, bool app_mode)
{
    return app_mode ? device.name + " (HB App Mode)" : device.name;
}

std::array<std::string, 2> device_picture_candidates(const DeviceDefinition& device)
{
    // First the path as written, which a relative one takes from the working directory, then the
    // same path beside the device file.
    return {device.image, qorhtml::joinPath(qorhtml::dirName(device.path), device.image)};
}

bool load_device_picture(const DeviceDefinition& device, bool have_picture, const PictureLoader& load,
                         Ask& ask)
{
    // A picture from an earlier device counts as loaded, so a file without an image key keeps the
    // old shape after the alert.
    bool loaded = have_picture;
    if (device.image.empty()) {
        alert_format(ask, "image key is missing in [terminal] section of %s!", device.path.c_str());
    } else {
        const std::array<std::string, 2> candidates = device_picture_candidates(device);
        // The first candidate that opens is the one used: if the loader then rejects it, the
        // second is not tried. The error text shown when neither opens belongs to the second.
        if (openError(candidates[0]) == 0) {
            loaded = load(candidates[0]);
        } else if (const int error = openError(candidates[1]); error == 0) {
            loaded = load(candidates[1]);
        } else {
            message_format(ask, "Can't read %s: %s. Using default shape instead.", device.image.c_str(),
                           std::strerror(error));
            loaded = load(kDefaultPicture);
        }
    }
    if (loaded)
        return true;
    // Reached when the loader failed, or when the image key is missing and there was no earlier
    // picture. False is returned just when the default cannot be loaded here either.
    ask.message("No shape defined yet. Using default shape instead.");
    if (load(kDefaultPicture))
        return true;
    alert_format(ask, "Can't read default shape (%s).", kDefaultPicture);
    return false;
}
