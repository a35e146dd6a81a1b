/*
 * Turns recorded draw calls into text, one line per call in the order they were recorded.
 * DrawLog::text runs through the calls and line picks the wording by kind, which also decides what
 * the general fields a to d, text and color mean. The small helpers format colors, number lists
 * and quoted text.
 */
#include "common/stub/draw_log.h"

#include <cstdio>

namespace qorhtml {

namespace {

std::string hex(uint32_t color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%08x", static_cast<unsigned>(color));
    return buffer;
}

// Each number brings its own leading space, so the result can follow a word directly: 1 and 2 give
// " 1 2".
std::string ints(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += " " + std::to_string(v);
    return out;
}

// Text in double quotes with quotes, backslashes and control bytes escaped.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    // Read as unsigned, so UTF-8 bytes from 0x80 up are copied instead of escaped. A line feed
    // becomes \x0a, which keeps each call on one line.
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20 || ch == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", ch);
            out += buffer;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

std::string line(const DrawCall& call)
{
    // Built before the switch for the kinds that use all four numbers; the others pick their
    // fields themselves.
    const std::string rect = ints({call.a, call.b, call.c, call.d});
    switch (call.kind) {
    case DrawCall::kPass:
        return "pass z=" + std::to_string(call.a);
    case DrawCall::kSetColor:
        return "set_color " + hex(call.color);
    // Here a follows the font's text as a plain number, and b holds the flags, written in
    // hexadecimal.
    case DrawCall::kSetFont: {
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%x", static_cast<unsigned>(call.b));
        return "set_font " + call.text + ints({call.a}) + " " + hex(call.color) + " flags " + flags;
    }
    case DrawCall::kPushClip:
        return "push_clip" + rect;
    case DrawCall::kPopClip:
        return "pop_clip";
    case DrawCall::kLine:
        return "draw_line" + rect;
    case DrawCall::kText:
        return "draw_text " + quoted(call.text) + ints({call.a, call.b});
    case DrawCall::kFillRect:
        // The color appears only if the call was given one, so a fill without it stays
        // distinguishable from a fill with color 0.
        return "fill_rect" + rect + (call.given_color ? " " + hex(call.color) : std::string());
    case DrawCall::kPushPaintMask: {
        // The box is followed without a test, so a call of this kind has to carry one.
        const RoundedBox& box = *call.box;
        std::string out =
            "push_paint_mask" + ints({box.x(), box.y(), box.w(), box.h()}) + " widths" +
            ints({box.border_width(0), box.border_width(1), box.border_width(2), box.border_width(3)});
        out += " radii";
        for (int i = 0; i < 8; ++i)
            out += " " + std::to_string(box.radius(i));
        out += " colors";
        for (uint32_t c : call.colors)
            out += " " + hex(c);
        return out + (call.inside ? " inside" : " outside");
    }
    case DrawCall::kPopPaintMask:
        return "pop_paint_mask";
    case DrawCall::kImage:
        return "image.draw" + rect;
    case DrawCall::kBGImageGeometry:
        return "bg_image.set_geometry" + rect;
    case DrawCall::kBGImage:
        return "bg_image.draw" + rect;
    case DrawCall::kBorderImage:
        return "border_image.draw" + rect;
    case DrawCall::kInput:
        return "input.draw kind" + ints({call.a});
    case DrawCall::kScrollArea:
        return "scroll_area.attach_block" + rect;
    case DrawCall::kVideo:
        return "video.start";
    }
    // Reached by a kind that no case above names.
    return "?";
}

} // namespace

std::string DrawLog::text() const
{
    // An empty log gives an empty string; otherwise the last line ends in a line feed too.
    std::string out;
    for (const DrawCall& call : calls)
        out += line(call) + "\n";
    return out;
}

} // namespace qorhtml
