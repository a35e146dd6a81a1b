/*
 * Writes a Block tree as text by recursion: dumpBlock emits the line pieces of a Block, then the
 * Block itself, then its children one level deeper. blockLine builds each line by appending one
 * field after another, and the small helpers turn single values into strings. Fields at their
 * default are mostly left out, so each test here decides what a golden file contains. The order of
 * the appends and the format strings are the output format: changing either changes the expected
 * text. The tree is only read, and no state is kept between calls.
 */
#include "common/stub/block_dump.h"

#include "common/engine/block_types.h"
#include "common/geometry/css_box.h"
#include "common/stub/stub_backend.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace qorhtml {

namespace {

typedef HtmlCore::Block Block;

// Declared apart from its definition because GCC does not accept the attribute there. It lets the
// compiler check the arguments against the format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* fmt, ...)
{
    // vsnprintf cuts the result at 255 characters, so texts of free length are appended with + and
    // only numbers and short names go through here.
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

// Padded to eight digits, so 0xff8000 becomes #00ff8000 and colors line up between dumps.
std::string color(uint32_t c)
{
    return format("#%08" PRIx32, c);
}

// The suffix tells the units apart: the number 50 gives "50" for unit 1, "50%" for unit 2 and
// "50n" for any higher one. Unit 0 gives "-" whatever the number is, so an unset value differs
// from a set zero, "0".
std::string value(const CSSValue& v)
{
    switch (v.unit) {
    case 0:
        return "-";
    case 1:
        return format("%d", v.number);
    case 2:
        return format("%d%%", v.number);
    default:
        return format("%dn", v.number);
    }
}

// Only the unit counts: a value explicitly set to 0 is set and gets written.
bool isSet(const CSSValue& v)
{
    return v.unit != 0;
}

// Works byte by byte. UTF-8 sequences pass through unchanged except for the bidi controls, and the
// quote and backslash are escaped so that the end of the text stays unambiguous.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because bytes from 0x80 up would be negative in a signed char and would be
        // escaped as control bytes below.
        unsigned char c = static_cast<unsigned char>(text[i]);
        // the bidi controls (U+202A-U+202E, U+2066-U+2069) are invisible: spell them out
        if (c == 0xE2 && i + 2 < text.size()) {
            unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
            unsigned char b2 = static_cast<unsigned char>(text[i + 2]);
            unsigned cp = ((c & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
            if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) {
                out += format("\\u{%04X}", cp);
                // Together with the loop's own step this passes all three bytes of the sequence.
                i += 2;
                continue;
            }
        }
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c == 0x7F)
            out += format("\\x%02X", c);
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// Compares the very fields that dumpFont writes. A field added there has to be added here too, or
// a Block that differs from its parent only in that field would show no font.
bool sameFont(const HtmlCore::FontStyle& a, const HtmlCore::FontStyle& b)
{
    if (a.family != b.family || a.size != b.size || a.flags != b.flags || a.text_align != b.text_align ||
        a.line_height.unit != b.line_height.unit || a.line_height.number != b.line_height.number)
        return false;
    for (int s = 0; s < CSS::kStateCount; ++s)
        if (a.color[s] != b.color[s])
            return false;
    return true;
}

// Five per-state values: one when all are equal, else all five separated by "/".
template <typename F> std::string perState(F get)
{
    std::string first = get(0);
    bool same = true;
    for (int s = 1; s < CSS::kStateCount; ++s)
        same = same && get(s) == first;
    if (same)
        return first;
    // The position in the list is the state, so equal neighbors are still repeated: 1,1,2,1,1
    // gives "1/1/2/1/1".
    std::string all = first;
    for (int s = 1; s < CSS::kStateCount; ++s)
        all += "/" + get(s);
    return all;
}

// Keeps the array order and writes unset entries as "-", so a single 10 at index 1 gives
// "-,10,-,-".
std::string fourValues(const CSSValue (&v)[4])
{
    return value(v[0]) + "," + value(v[1]) + "," + value(v[2]) + "," + value(v[3]);
}

// Family, size and color are written for every font that gets here; the other fields only when
// they are not at their default.
void dumpFont(std::string& line, const HtmlCore::FontStyle& font)
{
    line += " font=" + quoted(font.family) + format(",%d", font.size);
    if (font.flags != 0)
        line += format(",flags=%#x", static_cast<unsigned>(font.flags));
    line += ",color=" + perState([&](int s) { return color(font.color[s]); });
    if (font.text_align != 0)
        line += format(",align=%d", font.text_align);
    if (isSet(font.line_height))
        line += ",lh=" + value(font.line_height);
}

void dumpBox(std::string& line, const CSSBox& box)
{
    // One set entry is enough to write its whole group of four, which keeps each value
    // identifiable by its place. For the radii, either axis counts.
    bool margins = false, paddings = false, radii = false;
    for (int i = 0; i < 4; ++i) {
        margins = margins || isSet(box.margins[i]);
        paddings = paddings || isSet(box.paddings[i]);
        radii = radii || isSet(box.radius_h[i]) || isSet(box.radius_v[i]);
    }
    if (margins)
        line += " margin=" + fourValues(box.margins);
    if (box.auto_margins != 0)
        line += format(" auto-margins=%d", box.auto_margins);
    int widths[4];
    bool border = false;
    for (int side = 0; side < 4; ++side) {
        widths[side] = box.border_width(side);
        border = border || widths[side] != 0;
    }
    // Styles and colors are written only if at least one side has a width, so those of a border
    // without any width do not appear.
    if (border) {
        line += format(" border=%d,%d,%d,%d", widths[0], widths[1], widths[2], widths[3]);
        // One number per side, run together without separators: 1,1,0,0 gives "1100". States are
        // then separated by "/".
        line += " border-style=" + perState([&](int s) {
                    return format("%u%u%u%u", box.border_styles[s][0], box.border_styles[s][1],
                                  box.border_styles[s][2], box.border_styles[s][3]);
                });
        line += " border-color=" + perState([&](int s) {
                    // Sides are joined with "," inside a state, since perState already uses "/"
                    // between states.
                    std::string c;
                    for (int side = 0; side < 4; ++side)
                        c += (side ? "," : "") + color(box.border_color(side, s));
                    return c;
                });
    }
    if (paddings)
        line += " padding=" + fourValues(box.paddings);
    // The four horizontal radii stand before the slash, the four vertical ones after it.
    if (radii)
        line += " radius=" + fourValues(box.radius_h) + "/" + fourValues(box.radius_v);
}

// The line of a Block, or of a piece of one of its lines (`piece`): a piece shows its own type,
// place, size and text and everything else of its text Block, as the SPACE or FRAGMENT Block it stands
// for would.
std::string blockLine(const Block& b, const Block::LinePiece* piece = nullptr)
{
    // From here on these locals must be used instead of the Block's own fields wherever a piece
    // has its own value; reading b directly gives the value of the whole text Block.
    const int type = piece ? piece->type : b.type;
    const int x = piece ? piece->x : b.x, y = piece ? piece->y : b.y;
    const int width = piece ? piece->width : b.width, height = piece ? piece->height : b.height;
    const int extent_width = piece ? piece->extent_width : b.extent_width;
    const int extent_height = piece ? piece->height : b.extent_height;
    const int baseline = piece ? piece->baseline : b.baseline;
    std::string line = blockTypeName(type);
    line += format(" @%d,%d %dx%d", x, y, width, height);
    // the device rectangle of the last placement; text runs and hidden elements are never placed
    if (piece)
        line +=
            format(" screen=%d,%d,%dx%d", piece->screen_x, piece->screen_y, piece->screen_w, piece->screen_h);
    else if (b.type != Block::TEXT && b.type != Block::HIDDEN)
        line += format(" screen=%d,%d,%dx%d", b.screen_x, b.screen_y, b.screen_w, b.screen_h);
    // The default is -1, so a baseline of 0 is a real value and is written.
    if (baseline != -1)
        line += format(" baseline=%d", baseline);
    if (b.content_width != width || b.content_height != height)
        line += format(" content=%dx%d", b.content_width, b.content_height);
    if (extent_width != width || extent_height != height)
        line += format(" extent=%dx%d", extent_width, extent_height);
    static const char* const kDisplay[] = {"inline", "cell", "block", "inline-block"};
    // The range check also protects the array index. Display 0 is the default and is left out, and
    // a value above 3 writes nothing.
    if (b.display > 0 && b.display <= 3)
        line += std::string(" display=") + kDisplay[b.display];
    // Two digits, before and then after: "breaks=10" is a break before only.
    if (b.break_before || b.break_after)
        line += format(" breaks=%d%d", b.break_before, b.break_after);
    // Offsets are looked up only for a Block with a position code, and then written as four if any
    // of them is set.
    if (b.position != 0) {
        line += format(" position=%d", b.position);
        const Block::Offsets& o = b.offsets();
        if (isSet(o.top) || isSet(o.right) || isSet(o.bottom) || isSet(o.left))
            line += " offsets=" + value(o.top) + "," + value(o.right) + "," + value(o.bottom) + "," +
                    value(o.left);
    }
    // integer codes, written where they are not 0
    const struct {
        const char* name;
        int value;
    } codes[] = {{"z", b.z_level},
                 {"align", b.text_align},
                 {"valign", b.vertical_align},
                 {"content-valign", b.content_valign},
                 {"dir", b.direction},
                 {"wrap", b.wrap_flags},
                 {"overflow", b.overflow}};
    for (const auto& code : codes)
        if (code.value != 0)
            line += format(" %s=%d", code.name, code.value);
    if (isSet(b.width_value))
        line += " width=" + value(b.width_value);
    if (isSet(b.height_value))
        line += " height=" + value(b.height_value);
    if (b.box_sizing != 0)
        line += format(" box-sizing=%d", b.box_sizing);
    if (b.colspan != 1 || b.rowspan != 1)
        line += format(" span=%d,%d", b.colspan, b.rowspan);
    // Written for every table, even when both values are 0.
    if (type == Block::TABLE)
        line += format(" spacing=%d,%d", b.table_spacing().x, b.table_spacing().y);
    if (b.fixed_layout)
        line += " fixed";
    // One state with a color other than 0 is enough to write the background.
    bool background = false;
    for (uint32_t c : b.background_color)
        background = background || c != 0;
    if (background)
        line += " bg=" + perState([&](int s) { return color(b.background_color[s]); });
    // A Block with no parent, or whose parent has no font, writes its font in full. The order of
    // the tests keeps the null pointers from being followed.
    if (b.font && (!b.parent || !b.parent->font || !sameFont(*b.font, *b.parent->font)))
        dumpFont(line, *b.font);
    if (b.box)
        dumpBox(line, *b.box);
    if (b.objects().image)
        line += format(" image=%dx%d", b.objects().image->width(), b.objects().image->height());
    // These count the states that have an image: a background for states 0 and 1 gives
    // "bg-images=2".
    int bg_images = 0, border_images = 0;
    for (int s = 0; s < CSS::kStateCount; ++s) {
        bg_images += b.objects().bg_image[s] ? 1 : 0;
        border_images += b.objects().border_image[s] ? 1 : 0;
    }
    if (bg_images)
        line += format(" bg-images=%d", bg_images);
    // Placement is taken from state 0 alone; an image that only other states have shows up just in
    // the count.
    if (const HtmlCore::BGImage* bg = b.objects().bg_image[0].get()) {
        line += format(" bg-repeat=%d bg-pos=", bg->repeat) + value(bg->pos_x) + "," + value(bg->pos_y);
        if (bg->size_mode != 0 || bg->size_w != 0 || bg->size_h != 0)
            line += format(" bg-size=%d,%d,%d", bg->size_mode, bg->size_w, bg->size_h);
    }
    if (border_images)
        line += format(" border-images=%d", border_images);
    // Controls, scroll areas and media belong to the Block, not to one piece of its lines, so
    // piece lines leave them out and they are written once.
    if (b.objects().input && !piece) {
        // The cast gives null for an input of another backend, which is then written as a bare
        // "input" without details.
        auto* stub = dynamic_cast<const StubBackend::StubInput*>(b.objects().input);
        line += stub ? format(" input=%d", stub->kind) : std::string(" input");
        if (stub && !stub->options.empty()) {
            line += " options=";
            for (size_t i = 0; i < stub->options.size(); ++i)
                line += (i ? ";" : "") + stub->options[i];
        }
        // A negative index is left out, while 0, the first option, is written.
        if (stub && stub->selected >= 0)
            line += format(" selected=%d", stub->selected);
    }
    if (b.objects().scroll_area && !piece) {
        line += format(" scroll=%d", b.objects().scroll_area->mode);
        auto* stub = dynamic_cast<const StubBackend::StubScrollArea*>(b.objects().scroll_area);
        if (stub && stub->mode_parameter >= 0)
            line += format(",%d", stub->mode_parameter);
    }
    if (b.objects().video && !piece)
        line += " video";
    if (b.objects().audio && !piece)
        line += " audio=" + quoted(b.objects().audio->src);
    // The order of this list, not that of the attribute container, fixes the output. An attribute
    // that is present but empty is still written, as in id="".
    for (const char* key : {"id", "class", "name", "formfeed"}) {
        auto it = b.attributes.find(key);
        if (it != b.attributes.end())
            line += std::string(" ") + key + "=" + quoted(it->second);
    }
    const std::string text = piece ? std::string(b.piece_text_of(*piece)) : b.text;
    if (!text.empty())
        line += " " + quoted(text);
    return line;
}

// Pieces share the indent of their text Block, and children get two more spaces: a Block at depth
// 2 starts after four.
void dumpBlock(std::string& out, const Block& b, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    // the pieces of a text Block's lines stand before it
    for (const Block::LinePiece& piece : b.pieces)
        out += indent + blockLine(b, &piece) + "\n";
    out += indent + blockLine(b) + "\n";
    for (const auto& child : b.children)
        dumpBlock(out, *child, depth + 1);
}

} // namespace

// Gives the Block's own line only; its pieces and children need dumpBlockTree.
std::string dumpBlockLine(const HtmlCore::Block& block)
{
    return blockLine(block);
}

std::string dumpBlockTree(const HtmlCore& core)
{
    std::string out;
    dumpBlock(out, core.root, 0);
    return out;
}

} // namespace qorhtml
