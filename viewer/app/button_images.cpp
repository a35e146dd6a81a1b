/*
 * Turns drawings made of letters into RGBA button images, each built the first time it is asked
 * for. button_image picks a drawing, a palette and a slot; build fills the slot through pixels if
 * it is still empty and otherwise hands back the image made before. The slots share ownership of
 * nothing with callers: the same pointer is returned on every later call, so a caller must not
 * delete it.
 */
#include "button_images.h"

#include <FL/Fl_RGB_Image.H>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace panelscope {

namespace {

// One letter per pixel; '.' is transparent.
struct PaletteEntry {
    // Case counts: 'b' and 'B' are two different colours, and so are 'g' and 'G'.
    char key;
    uint32_t rgb;
};

// The dot has no entry on purpose, because a letter that is not found comes out transparent. A
// misspelt letter in a drawing therefore shows as a hole, not as an error.
constexpr PaletteEntry kPalette[] = {
    {'k', 0x282828}, // outline
    {'g', 0x6e6e6e}, // body
    {'l', 0xbebebe}, // keys, flash
    {'w', 0xfafafa}, // highlight
    {'b', 0x3c6ebe}, // lens, arrow
    {'B', 0x1e3c78}, // lens shadow
    {'s', 0x96c8dc}, // terminal screen
    {'r', 0xd21e1e}, // cross
    {'G', 0x1ea032}, // tick
};

// The same letters washed out: the camera of a button that cannot be pressed.
constexpr PaletteEntry kInactivePalette[] = {
    {'k', 0x9a9a9a}, {'g', 0xc8c8c8}, {'l', 0xdcdcdc}, {'w', 0xeeeeee}, {'b', 0xb4bcc8},
    {'B', 0xa4acb8}, {'s', 0xd0d8dc}, {'r', 0xd0b0b0}, {'G', 0xb0d0b4},
};

// Drawn once and coloured twice, with kPalette and with kInactivePalette, so a change here alters
// both camera images.
const char* const kCamera[] = {
    "....................", "....................", "....................", ".......kkkkkk.......",
    "......kllllllk......", ".kkkkkkkkkkkkkkkkkk.", "kggggggggggggggggggk", "kgwwggggkkkkggggrrgk",
    "kggggggkbbbbkggggggk", "kgggggkbbwbbbkgggggk", "kgggggkbwbbbbkgggggk", "kgggggkbbbbbBkgggggk",
    "kgggggkbbbbBBkgggggk", "kggggggkbBBBkggggggk", "kgggggggkkkkgggggggk", "kggggggggggggggggggk",
    ".kkkkkkkkkkkkkkkkkk.", "....................", "....................", "....................",
};

const char* const kReload[] = {
    "...bbbbb.b.", "..bb...bbb.", ".bb....bbb.", ".b....bbbb.", "bb.........", "b..........",
    "b.........b", "bb.......bb", ".b.......b.", ".bb.....bb.", "..bbbbbbb..", "....bbb....",
};

const char* const kTerminalCross[] = {
    "..kkkkkkkkkkkk......", "..kggggggggggk......", "..kgkkkkkkkkgk......", "..kgksssssskgk......",
    "..kgksssssskgk......", "..kgksssssskgk......", "..kgkkkkkkkkgk......", "..kggggggggggk......",
    "..kgllgllglrrk....rr", "..kgggggggggrr...rr.", "..kgllgllgllgrr.rr..", "..kggggggggggkrrr...",
    "..kgllgllgllgkrrr...", "..kggggggggggrr.rr..", "..kgkkkkkkkkrr...rr.", "..kggggggggrrk....rr",
    "..kkkkkkkkkkkk......",
};

// Same size and same first eight rows as kTerminalCross, so only the lower part changes when one
// replaces the other on a button.
const char* const kTerminalTick[] = {
    "..kkkkkkkkkkkk......", "..kggggggggggk......", "..kgkkkkkkkkgk......", "..kgksssssskgk......",
    "..kgksssssskgk......", "..kgksssssskgk......", "..kgkkkkkkkkgk......", "..kggggggggggk......",
    "..kgllgllgllgk.....G", "..kggggggggggk....GG", "..kgllgllgllgk...GG.", "..kgggggggGGgk..GG..",
    "..kgllgllgGGGk.GG...", "..kggggggggGGGGG....", "..kgkkkkkkkkGGG.....", "..kggggggggggG......",
    "..kkkkkkkkkkkk......",
};

template <size_t N>
std::vector<unsigned char> pixels(const char* const (&rows)[N], const PaletteEntry* palette,
                                  size_t paletteSize)
{
    // The first row sets the width for all, so no row may be shorter or the loop below would read
    // past its end.
    const size_t width = std::strlen(rows[0]);
    std::vector<unsigned char> out;
    out.reserve(N * width * 4);
    for (const char* row : rows) {
        for (size_t x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            unsigned char alpha = 0;
            for (size_t i = 0; i < paletteSize; ++i) {
                if (palette[i].key == row[x]) {
                    rgb = palette[i].rgb;
                    alpha = 255;
                }
            }
            // Bytes go out in the order red, green, blue, alpha: 0xd21e1e becomes 210, 30, 30,
            // 255. A transparent pixel is four zeros.
            out.push_back(static_cast<unsigned char>(rgb >> 16));
            out.push_back(static_cast<unsigned char>(rgb >> 8));
            out.push_back(static_cast<unsigned char>(rgb));
            out.push_back(alpha);
        }
    }
    return out;
}

struct Built {
    std::vector<unsigned char> data;
    Fl_RGB_Image* image = nullptr;
};

template <size_t N>
Fl_RGB_Image* build(Built& slot, const char* const (&rows)[N], const PaletteEntry* palette,
                    size_t paletteSize)
{
    // A filled slot is returned without a look at the other arguments, so each slot must stay with
    // one drawing and one palette. The data must not change size afterwards, or the image would
    // point at freed memory.
    if (!slot.image) {
        slot.data = pixels(rows, palette, paletteSize);
        // the image keeps a pointer to the pixels, which live as long as the slot
        slot.image = new Fl_RGB_Image(slot.data.data(), static_cast<int>(std::strlen(rows[0])),
                                      static_cast<int>(N), 4);
    }
    return slot.image;
}

} // namespace

Fl_RGB_Image* button_image(ButtonImage which)
{
    // One slot per enumerator, in a fixed array so that the slots never move; a new picture needs
    // a larger array as well as a case.
    static std::array<Built, 5> slots;
    constexpr size_t kColours = sizeof kPalette / sizeof kPalette[0];
    // The count taken from kPalette is used for both tables. This compares sizes only, so the
    // letters themselves have to be kept the same by hand.
    static_assert(sizeof kInactivePalette == sizeof kPalette, "one washed-out colour per colour");
    switch (which) {
    case ButtonImage::Camera:
        return build(slots[0], kCamera, kPalette, kColours);
    case ButtonImage::CameraInactive:
        return build(slots[1], kCamera, kInactivePalette, kColours);
    case ButtonImage::Reload:
        return build(slots[2], kReload, kPalette, kColours);
    case ButtonImage::TerminalCross:
        return build(slots[3], kTerminalCross, kPalette, kColours);
    case ButtonImage::TerminalTick:
        return build(slots[4], kTerminalTick, kPalette, kColours);
    }
    return nullptr;
}

} // namespace panelscope
