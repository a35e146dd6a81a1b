/*
 * Turns declaration rows, attributes and inherited style into the fields of a Block and into the
 * record its content starts from. Row 0 supplies the properties that do not vary by interaction
 * state; colours and images of backgrounds and borders are read row by row. applyBlockStyle
 * settles the position before attaching the Block, then snapshots the record's font into it.
 * applyElementPresentation follows, so its record changes reach the content but not that snapshot.
 * finishTable needs the finished rows and cells, because it edits them. Undeclared border sides
 * hold sentinels that the default-filling functions replace.
 */
#include "common/engine/style/style_apply.h"

#include "common/base/string_helpers.h"
#include "common/css/css_color.h"
#include "common/css/style_keywords.h"
#include "common/geometry/css_box.h"

#include <boost/make_shared.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace qorhtml {

namespace {

typedef HtmlCore::Block Block;

// Unit code 2 is percent; the calls in this code that pass 1 as default unit mean pixels.
CSSValue percentValue(int percent)
{
    CSSValue v;
    v.unit = 2;
    v.number = percent;
    return v;
}

CSSValue parsedValue(const char* text, int defaultUnit)
{
    CSSValue v;
    v.parse(text, defaultUnit);
    return v;
}

// Null means the attribute is absent, while an attribute present without text gives "". The
// pointer refers to the string held in the Block's map, so it is good only until that entry
// changes.
const char* attribute(const Block* block, const char* name)
{
    auto it = block->attributes.find(name);
    return it == block->attributes.end() ? nullptr : it->second.c_str();
}

// A box shared with other Blocks is copied before it is changed, so that the change stays with this Block.
CSSBox& ownBox(Block* block)
{
    // With a single owner the box is edited in place. The returned reference belongs to the box
    // held at this moment, so it must not be used after block->box is pointed elsewhere.
    if (block->box.use_count() > 1)
        block->box = boost::make_shared<CSSBox>(*block->box);
    return *block->box;
}

// One word of background-position: the keyword of the start side is 0, "center" 50%, the keyword of
// the end side 100%; anything else a length, percent by default.
CSSValue positionValue(const std::string& word, const char* start, const char* end)
{
    if (word == start)
        return pixelValue(0);
    if (word == "center")
        return percentValue(50);
    if (word == end)
        return percentValue(100);
    return parsedValue(word.c_str(), 2);
}

// Each state is handled on its own: a row without a colour leaves that state's colour alone,
// except on a BUTTON, which falls back to grey. edit_objects() is called only when there is an
// image to store or an old one to clear.
void applyBackgrounds(HtmlCore& core, Block* block, HtmlCore::DeclarationTable table)
{
    for (int s = 0; s < CSS::kStateCount; ++s) {
        const char* const* row = table[s];
        if (const char* color = row[CSS::BACKGROUND_COLOR])
            block->background_color[s] = parse_color(color);
        else if (block->type == Block::BUTTON)
            block->background_color[s] = 0xC0C0C0FF;
        if (const char* image = row[CSS::BACKGROUND_IMAGE]) {
            if (isKeyword(image, "none") || isKeyword(image, "initial")) {
                if (block->objects().bg_image[s])
                    block->edit_objects().bg_image.set(s, nullptr);
            } else {
                boost::shared_ptr<HtmlCore::BGImage> bg = core.create_bg_image(image);
                // an element without a background image keeps no part for one
                if (bg || block->objects().bg_image[s])
                    block->edit_objects().bg_image.set(s, std::move(bg));
                if (block->objects().bg_image[s])
                    block->objects().bg_image[s]->set_size(row[CSS::BACKGROUND_SIZE]);
            }
        }
        // Read back from the Block because the local pointer was moved from above. This also picks
        // up an image the Block already had when this row declares none, so repeat and position
        // still apply to it.
        HtmlCore::BGImage* bg = block->objects().bg_image[s].get();
        if (!bg)
            continue;
        bg->repeat = repeatCode(row[CSS::BACKGROUND_REPEAT], bg->repeat);
        std::vector<std::string> words;
        if (const char* position = row[CSS::BACKGROUND_POSITION])
            splitWords(words, position);
        if (words.empty())
            continue;
        // A single word sets the horizontal position and centres the vertical one: "right" gives
        // 100% and 50%. With two words, "left 10px" gives 0 pixels and 10 pixels; further words
        // are ignored.
        bg->pos_x = positionValue(words[0], "left", "right");
        bg->pos_y = words.size() == 1 ? percentValue(50) : positionValue(words[1], "top", "bottom");
    }
}

} // namespace

// The flags pack several codes into one integer: bit 0 italic, bits 1 to 3 decoration, bits 4 to 7
// stretch, bits 8 to 11 weight and bit 31 ellipsis. Bold italic underlined text, for example, adds
// 0x700, 1 and 2, which makes 0x703.
HtmlCore::FontStyle rootFont(const HtmlCore& core, HtmlCore::DeclarationTable table)
{
    const char* const* row = table[0];
    HtmlCore::FontStyle font(row[CSS::FONT_FAMILY] ? std::string(row[CSS::FONT_FAMILY]) : core.default_font,
                             row[CSS::FONT_SIZE] ? atoiSaturated(row[CSS::FONT_SIZE])
                                                 : core.default_font_size,
                             0, row[CSS::COLOR] ? parse_color(row[CSS::COLOR]) : 0x000000FFu);
    if (row[CSS::FONT_STYLE] && isItalic(row[CSS::FONT_STYLE]))
        font.flags |= 1;
    if (row[CSS::FONT_WEIGHT])
        font.flags |= weightCode(row[CSS::FONT_WEIGHT]) << 8;
    if (row[CSS::FONT_STRETCH])
        font.flags |= stretchCode(row[CSS::FONT_STRETCH]) << 4;
    if (row[CSS::TEXT_DECORATION])
        font.flags |= decorationBits(row[CSS::TEXT_DECORATION]);
    if (row[CSS::LINE_HEIGHT])
        parseLineHeight(row[CSS::LINE_HEIGHT], font.line_height);
    if (row[CSS::TEXT_OVERFLOW])
        setEllipsis(font.flags, isKeyword(row[CSS::TEXT_OVERFLOW], "ellipsis"));
    return font;
}

void attachBlock(HtmlCore& core, const boost::shared_ptr<Block>& block, Block* parent)
{
    // block->position must already be final here, since it alone picks the target. The climb for
    // an absolute Block ends at the topmost Block when no ancestor is positioned, so target does
    // not become null on the way.
    Block* target = parent;
    if (block->position == 2) {
        while (target->position == 0 && target->parent)
            target = target->parent;
    } else if (block->position == 3) {
        target = &core.root;
    }
    // The child points back with a plain pointer while the target's list shares ownership of the
    // child. Both are set together, so that climbing through parents and walking down through
    // children agree.
    block->parent = target;
    target->children.push_back(block);
}

void applyPosition(HtmlCore& core, Block* block, HtmlCore::DeclarationTable table,
                   HtmlCore::InheritedStyle* record)
{
    const char* const* row = table[0];
    block->position = positionCode(row[CSS::POSITION], block->position);
    // Offsets are stored only for a positioned Block; a declared top or left on an unpositioned
    // one is dropped. The z-index below has no such condition.
    if (block->position != 0) {
        if (row[CSS::TOP])
            block->edit_offsets().top.parse(row[CSS::TOP], 1);
        if (row[CSS::RIGHT])
            block->edit_offsets().right.parse(row[CSS::RIGHT], 1);
        if (row[CSS::BOTTOM])
            block->edit_offsets().bottom.parse(row[CSS::BOTTOM], 1);
        if (row[CSS::LEFT])
            block->edit_offsets().left.parse(row[CSS::LEFT], 1);
    }
    if (const char* z = row[CSS::Z_INDEX]) {
        block->z_level = atoiSaturated(z);
        if (record)
            record->z_level = block->z_level;
        core.z_levels.insert(block->z_level);
    }
}

void applyWhiteSpace(HtmlCore::InheritedStyle& record, HtmlCore::DeclarationTable table)
{
    const char* const* row = table[0];
    // The code is the keyword's index in the array, so the array order must match the codes listed
    // for InheritedStyle::white_space. An unknown keyword matches nothing and keeps the inherited
    // code.
    if (const char* ws = row[CSS::WHITE_SPACE]) {
        static const char* const kCodes[] = {"normal", "nowrap", "pre-line", "pre-wrap", "pre"};
        for (int i = 0; i < 5; ++i)
            if (isKeyword(ws, kCodes[i]))
                record.white_space = i;
    }
    // word-wrap and word-break share one field: word-wrap sets or clears only 1, word-break only
    // 2. An inherited 2 thus survives "word-wrap: normal". When one element declares both
    // break-word and break-all, the later test wins and the result is 2.
    if (const char* wrap = row[CSS::WORD_WRAP]) {
        if (isKeyword(wrap, "break-word"))
            record.word_break = 1;
        else if (record.word_break == 1)
            record.word_break = 0;
    }
    if (const char* brk = row[CSS::WORD_BREAK]) {
        if (isKeyword(brk, "break-all"))
            record.word_break = 2;
        else if (record.word_break == 2)
            record.word_break = 0;
    }
}

// A null result is still stored where the Block already has a border image for that state, which
// clears the old one.
void applyBorderImages(HtmlCore& core, Block* block, HtmlCore::DeclarationTable table)
{
    for (int s = 0; s < CSS::kStateCount; ++s) {
        boost::shared_ptr<HtmlCore::BorderImage> border = core.create_border_image(block, table, s);
        // an element without a border image keeps no part for one
        if (border || block->objects().border_image[s])
            block->edit_objects().border_image.set(s, std::move(border));
    }
}

// Only sentinel values are replaced, so declared borders must be parsed into the box first. Widths
// exist once per side, while styles and colours exist per state and side. With a declared left
// width of 3 pixels and `width` 1, the left side stays at 3 and the other three become 1.
void applyDefaultBorders(CSSBox& box, int width, const uint32_t (&styles)[CSS::kStateCount], uint32_t color)
{
    for (int side = 0; side < 4; ++side) {
        if (box.border_widths[side].unit == 0)
            box.border_widths[side] = pixelValue(width);
        for (int s = 0; s < CSS::kStateCount; ++s) {
            if (box.border_styles[s][side] == CSSBox::kStyleUndeclared)
                box.border_styles[s][side] = styles[s];
            if (box.border_colors[s][side] == CSSBox::kNoColor)
                box.border_colors[s][side] = color;
        }
    }
}

void applyDefaultBorders(CSSBox& box, int width, uint32_t style, uint32_t color)
{
    // The list spells out one entry per state; if kStateCount grew, the entries missing here would
    // silently be 0 instead of `style`.
    const uint32_t styles[CSS::kStateCount] = {style, style, style, style, style};
    applyDefaultBorders(box, width, styles, color);
}

void applyControlBorders(CSSBox& box)
{
    applyDefaultBorders(box, 1, CSSBox::kSolid, 0x777777FF);
}

void applySizeAttributes(Block* block)
{
    if (const char* w = attribute(block, "width"))
        block->width_value.parse(w, 1);
    if (const char* h = attribute(block, "height"))
        block->height_value.parse(h, 1);
}

void applyBlockStyle(HtmlCore& core, const boost::shared_ptr<Block>& shared, HtmlCore::InheritedStyle& record,
                     HtmlCore::DeclarationTable table, Block* parent)
{
    Block* block = shared.get();
    const char* const* row = table[0];

    // Any other dir value, such as "auto", changes neither the Block nor the record, so the
    // content keeps the inherited direction.
    if (const char* dir = attribute(block, "dir")) {
        if (isKeyword(dir, "rtl"))
            block->direction = record.direction = 2;
        else if (isKeyword(dir, "ltr"))
            block->direction = record.direction = 1;
    }

    // Display codes: 1 table cell, 2 block, 3 inline-block. A declared display wins over the
    // element kind; without one, rows and cells get 1, the listed controls and media 3, and
    // everything else 2.
    if (const char* display = row[CSS::DISPLAY]) {
        // no value hides an element or makes a block element inline
        if (isKeyword(display, "inline-block"))
            block->display = 3;
        else if (isKeyword(display, "table-cell"))
            block->display = 1;
        else
            block->display = 2;
    } else if (block->type == Block::TR || block->type == Block::TH || block->type == Block::TD) {
        block->display = 1;
    } else if (block->type == Block::BUTTON || block->type == Block::SELECT || block->type == Block::OPTION ||
               block->type == Block::VIDEO || block->type == Block::AUDIO) {
        block->display = 3;
    } else {
        block->display = 2;
    }
    // Only display 2 forces a line break on both sides; cells and inline-blocks keep their break
    // fields as they were.
    if (block->display == 2)
        block->break_before = block->break_after = 1;

    // attachBlock reads block->position, so this order matters: attached first, an absolute or
    // fixed Block would land under its plain parent.
    applyPosition(core, block, table, &record);
    attachBlock(core, shared, parent);

    // This sets the alignment of text only. "justify" is tested apart and becomes 4, a code that
    // record.align, with its range 0 to 3, does not have.
    if (int align = alignCode(row[CSS::TEXT_ALIGN]))
        record.font.text_align = align;
    else if (isKeyword(row[CSS::TEXT_ALIGN], "justify"))
        record.font.text_align = 4;

    // Cells are left out because their vertical-align places their content:
    // applyElementPresentation stores it in content_valign, and it is not passed down through the
    // record.
    if (block->type != Block::TD && block->display != 1 && row[CSS::VERTICAL_ALIGN]) {
        const char* va = row[CSS::VERTICAL_ALIGN];
        if (int code = valignCode(va))
            record.valign = code;
        else if (isKeyword(va, "initial"))
            record.valign = 0;
    }

    // Unlike CSS text-align, the align attribute also fills record.align, which becomes the
    // Block's own text_align below and is inherited by nested Blocks.
    if (int align = alignCode(attribute(block, "align"))) {
        record.font.text_align = align;
        record.align = align;
    }

    record.font.parse(table);
    applyWhiteSpace(record, table);

    // A fresh copy, so that later edits of the record, such as the bold of a TH, do not alter this
    // Block's font.
    block->font = boost::make_shared<HtmlCore::FontStyle>(record.font);
    block->text_align = record.align;
    block->vertical_align = record.valign;

    block->box->parse_border(table);
    block->box_sizing = boxSizingCode(row[CSS::BOX_SIZING], block->box_sizing);

    applyBorderImages(core, block, table);
    CSSBox& box = *block->box;
    // Rows end with zero margins and paddings whatever they declare. This has to follow
    // parse_border, which would otherwise put declared values back.
    if (block->type == Block::TR) {
        for (int side = 0; side < 4; ++side) {
            box.margins[side] = pixelValue(0);
            box.paddings[side] = pixelValue(0);
        }
    }
    // Auto margins override the alignment just taken from the record: 2 centres, 3 goes right, 1
    // goes left. The record itself is untouched, so nested Blocks do not inherit this.
    if (box.auto_margins == 2)
        block->text_align = 2;
    else if (box.auto_margins == 3)
        block->text_align = 3;
    else if (box.auto_margins == 1)
        block->text_align = 1;

    if (row[CSS::WIDTH])
        block->width_value.parse(row[CSS::WIDTH], 1);
    if (row[CSS::HEIGHT])
        block->height_value.parse(row[CSS::HEIGHT], 1);

    applyBackgrounds(core, block, table);

    if (const char* overflow = row[CSS::OVERFLOW])
        block->overflow = overflowCode(overflow);
}

// Changes to the record come after applyBlockStyle has copied it into the Block. A CENTER element
// therefore centres its content, while its own text_align stays as computed there.
void applyElementPresentation(Block* block, HtmlCore::InheritedStyle& record,
                              HtmlCore::DeclarationTable table)
{
    const char* const* row = table[0];
    switch (block->type) {
    case Block::CENTER:
        record.font.text_align = 2;
        record.align = 2;
        break;
    case Block::OL: {
        const char* type = attribute(block, "type");
        const char* start = attribute(block, "start");
        // Numbering type and start number share one string: the first character is the type, the
        // rest the start. type "a" with start "3" gives "a3"; with neither attribute the text is
        // "11", meaning type 1 starting at 1. An empty type also falls back to '1'.
        block->text = std::string(1, type && *type ? type[0] : '1') + (start ? start : "1");
        break;
    }
    case Block::TH:
        record.font.text_align = 2;
        // The weight bits are cleared before 7 is written, since a plain OR would mix codes: an
        // inherited 9 combined with 7 would give 15.
        record.font.flags = (record.font.flags & ~0xF00) | (7 << 8);
        block->content_valign = 2;
        break;
    case Block::TD:
        block->content_valign = 2;
        break;
    default:
        break;
    }
    // The lower limit matters too: a span of "0", "-3" or plain words becomes 1, so a cell covers
    // at least its own position.
    if (block->type == Block::TH || block->type == Block::TD) {
        // spans are limited like HTML's, so that a cell grid stays bounded
        if (const char* colspan = attribute(block, "colspan"))
            block->colspan = std::min(std::max(atoiSaturated(colspan), 1), 1000);
        if (const char* rowspan = attribute(block, "rowspan"))
            block->rowspan = std::min(std::max(atoiSaturated(rowspan), 1), 65534);
        if (int code = valignCode(attribute(block, "valign")))
            block->content_valign = code;
        // Read after the valign attribute so that the CSS value wins. A value without a code, such
        // as "baseline", leaves the attribute's choice, or the default middle, in place.
        if (int code = valignCode(row[CSS::VERTICAL_ALIGN]))
            block->content_valign = code;
        applySizeAttributes(block);
    } else if (isKeyword(row[CSS::DISPLAY], "table-cell")) {
        if (int code = valignCode(row[CSS::VERTICAL_ALIGN]))
            block->content_valign = code;
    }
}

// The colours go into the record rather than a Block, as a span's text ends up in TEXT Blocks that
// copy them from there. A state without a declaration keeps the colour already in the record.
void applySpanStyle(HtmlCore::InheritedStyle& record, HtmlCore::DeclarationTable table)
{
    for (int s = 0; s < CSS::kStateCount; ++s)
        if (const char* color = table[s][CSS::BACKGROUND_COLOR])
            record.background_color[s] = parse_color(color);
    record.font.parse(table);
    applyWhiteSpace(record, table);
}

void finishTable(Block* table, HtmlCore::DeclarationTable declarations)
{
    const char* const* row0 = declarations[0];
    const char* border = attribute(table, "border");
    const char* cellspacing = attribute(table, "cellspacing");
    const char* cellpadding = attribute(table, "cellpadding");
    // Without attributes a table has no border, 2 pixels between cells and 1 pixel of cell
    // padding.
    int b = border ? atoiSaturated(border) : 0;
    int spacing = cellspacing ? atoiSaturated(cellspacing) : 2;
    int padding = cellpadding ? atoiSaturated(cellpadding) : 1;

    if (isKeyword(row0[CSS::TABLE_LAYOUT], "fixed"))
        table->fixed_layout = 1;
    Block::Spacing& table_spacing = table->edit_table_spacing();
    table_spacing.x = table_spacing.y = spacing;
    // border-spacing replaces the cellspacing value. One number serves both directions; with two,
    // "4px 8px" gives x 4 and y 8. A blank value yields no words and leaves cellspacing in force.
    if (const char* value = row0[CSS::BORDER_SPACING]) {
        std::vector<std::string> words;
        splitWords(words, value);
        if (words.size() == 1) {
            table_spacing.x = table_spacing.y = atoiSaturated(words[0].c_str());
        } else if (words.size() >= 2) {
            table_spacing.x = atoiSaturated(words[0].c_str());
            table_spacing.y = atoiSaturated(words[1].c_str());
        }
    }

    // The border attribute is only a default: sides with a declared width, style or colour keep
    // it. With border="3" the table gets 3 pixels outset, while each cell below gets 1 pixel
    // inset.
    applyDefaultBorders(ownBox(table), b, CSSBox::kOutset, 0x000000FF);
    if (table->box_sizing == 0)
        table->box_sizing = 2;

    // Cells that came with one box leave with one box: the edit depends only on the box and the table.
    boost::shared_ptr<CSSBox> last_in, last_out;
    for (auto& row : table->children) {
        for (auto& cell : row->children) {
            // Only the previous distinct box is remembered, so sharing survives for runs of
            // neighbours. If three cells in a row hold box X, the first gets an edited copy and
            // the other two are pointed at that copy without a second edit.
            if (last_in && cell->box == last_in) {
                cell->box = last_out;
            } else {
                // Holding the original here raises its use count, so ownBox always makes a copy.
                // The original stays unedited and can still be compared with the next cell's box.
                last_in = cell->box;
                // cells may share a box with their table or a neighbour: each edits its own copy
                CSSBox& cb = ownBox(cell.get());
                applyDefaultBorders(cb, b != 0 ? 1 : 0, b != 0 ? CSSBox::kInset : CSSBox::kStyleNone,
                                    0x000000FF);
                // Cell margins are zeroed even when declared, whereas cellpadding fills only the
                // sides that have no padding of their own.
                for (int side = 0; side < 4; ++side) {
                    cb.margins[side] = pixelValue(0);
                    if (cb.paddings[side].unit == 0)
                        cb.paddings[side] = pixelValue(padding);
                }
                // a box with percentages is resolved in place per cell, so it stays the cell's own
                // (CSSBox equality is false for such a box, even with itself)
                last_out = cb == cb ? cell->box : boost::shared_ptr<CSSBox>();
                // Forgetting the input makes the next cell take the copying branch again, even if
                // it arrived with the same box.
                if (!last_out)
                    last_in.reset();
            }
            // 0 counts as no colour. Each state falls back separately, so a cell with its own
            // normal colour can still take the row's colour for another state.
            for (int s = 0; s < CSS::kStateCount; ++s)
                if (cell->background_color[s] == 0)
                    cell->background_color[s] = row->background_color[s];
            // A row's height is handed to those cells that have none; a cell with a declared
            // height keeps it.
            if (row->height_value.unit != 0 && cell->height_value.unit == 0)
                cell->height_value = row->height_value;
        }
    }
}

} // namespace qorhtml
