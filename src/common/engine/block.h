#pragma once

#include "common/css/css_value.h"
#include "common/engine/attribute_map.h"
#include "common/engine/html_backend.h"
#include "common/engine/line_pieces.h"
#include "common/engine/state_colors.h"
#include "common/engine/state_slots.h"
#include "common/geometry/size_request.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorhtml {

class CSSBox;
class HtmlCore;
struct HtmlCorePrivate;
template <typename T> class matrix;

// One element, or one run of text (TEXT). Inline layout cuts the text of a line into pieces (a word,
// or the spaces between two words), kept as small records in their text Block (`pieces`): the
// Block types SPACE and FRAGMENT name them, and a Block of those types, made by hand, draws as one.
class HtmlBackend::Block {
public:
    // Type codes; the names of the element types follow their tags.
    enum Type : int {
        TEXT = 0,
        SPACE = 1,
        FRAGMENT = 2,
        BR = 3,
        HR = 4,
        IMG = 5,
        INPUT = 6,
        SOURCE = 7,
        HIDDEN = 8,
        ROOT = 9,
        P = 10,
        H1 = 11,
        H6 = 16,
        PRE = 17,
        DIV = 18,
        SPAN = 19,
        CENTER = 20,
        UL = 21,
        OL = 22,
        LI = 23,
        TABLE = 24,
        TR = 25,
        TH = 26,
        TD = 27,
        BUTTON = 28,
        SELECT = 29,
        OPTION = 30,
        VIDEO = 31,
        AUDIO = 32
    };

    using LinePiece = qorhtml::LinePiece;

    Block(HtmlCore* core, Block* parent, int type, const std::string& text, const InheritedStyle& style,
          const Attributes& attributes);
    // A copy of every field that is not owned: no children, no line pieces, no back-end objects, no
    // name entry.
    Block(const Block& other);
    Block& operator=(const Block&) = delete;
    ~Block();

    // Returns every computed field to its value after construction, with a new default box.
    void reset();
    // Empties the Block (used on the root); back-end objects go back through the back end.
    void clear();
    // Shares the box and font of the grandparent or previous sibling when they are equal.
    void share_styles();
    // Resolves the percentages of the box, width_value and height_value.
    void resolve_box(const SizeRequest& width, const SizeRequest& height);
    // Removes the white space at the end of the trailing text children.
    void trim_trailing_space();
    // Paints the background into a device rectangle; a select paints nothing (its control does).
    void draw_background(int x, int y, int w, int h);
    void paint_background(int x, int y, int w, int h);
    // Boxes in device pixels derived from the placed margin box.
    void content_box(int& x, int& y, int& w, int& h) const;
    void border_box(int& x, int& y, int& w, int& h) const;
    void padding_box(int& x, int& y, int& w, int& h) const;
    void content_size(int& w, int& h) const;
    // Margin + border + padding of side 0 top, 1 right, 2 bottom, 3 left, CSS pixels.
    int edge_width(int side) const;

    // The offsets of a positioned Block, kept apart as few Blocks have any: unset values when none
    // were given; edit_offsets makes them.
    struct Offsets {
        CSSValue top, right, bottom, left;
    };
    const Offsets& offsets() const { return rare_ ? rare_->offsets : kNoOffsets; }
    Offsets& edit_offsets();

    // The text of one of this Block's line pieces.
    const char* piece_text_of(const LinePiece& piece) const { return pieces.text_of(piece); }

    // Changes the z level of a subtree.
    static void add_z(Block* block, int delta);
    static void set_z(Block* block, int value);
    // The cell grid of a table: each cell at its top-left position, spanned positions empty. A grid
    // of more than 2^20 positions is left empty; TableGrid (table_grid.h) holds any table's cells.
    static void build_table_grid(matrix<Block*>& grid, const Block& table);

    int type;
    // Small codes, kept together in bytes (every element has them)
    uint8_t position = 0;   // 0 static, 1 relative, 2 absolute, 3 fixed
    uint8_t box_sizing = 0; // 0 unset, 1 content-box, 2 border-box
    uint8_t fixed_layout = 0;
    uint8_t break_before = 0, break_after = 0;
    uint8_t wrap_flags = 0;     // bit 0 keep spaces, 1 no wrapping, 2 break-word, 3 break-all
    uint8_t text_align = 0;     // 0 unset, 1 left, 2 center, 3 right, 4 justify
    uint8_t vertical_align = 0; // 0 baseline, 1 top, 2 middle, 3 bottom
    uint8_t content_valign = 0; // 0 unset, 1 top, 2 middle, 3 bottom
    uint8_t direction = 0;      // 0 unset, 1 ltr, 2 rtl
    uint8_t display = 0;        // 0 inline, 1 table-cell, 2 block, 3 inline-block
    uint8_t overflow = 0; // 0 visible, 1 hidden, 2 scroll, 3 auto, 4 autogrid, 5-7 tickers, 8-10 marquees
    HtmlCore* core;
    Block* parent;
    std::vector<boost::shared_ptr<Block>> children;
    // A text Block's share of the laid-out lines, in line order; made by inline layout, and drawn
    // (and dumped) where the text Block stands among its parent's children.
    LinePieces pieces;
    std::string text;
    StateColors background_color; // per drawing state, 0 (transparent) until set
    boost::shared_ptr<FontStyle> font;
    boost::shared_ptr<CSSBox> box;
    CSSValue width_value, height_value;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int screen_x = 0, screen_y = 0, screen_w = 0, screen_h = 0;
    int content_width = 0, content_height = 0;
    int ink_left = 0;
    SizeRequest last_width_request, last_height_request;
    int last_pass = 0;
    int extent_width = 0, extent_height = 0;
    int baseline = -1;
    int z_level = 0;
    AttributeMap attributes;
    // a cell's spans: style clamps them to 1-1000 columns and 1-65534 rows
    uint16_t colspan = 1, rowspan = 1;
    // What the back end made for the Block: a control, a picture, background and border images per
    // state, a video, a sound, a scroll area. Kept apart, as few Blocks have any: objects() answers
    // none when none was made, edit_objects() makes the part.
    struct Objects {
        Input* input = nullptr;
        boost::shared_ptr<Image> image;
        StateSlots<BGImage> bg_image;
        StateSlots<BorderImage> border_image;
        Video* video = nullptr;
        Audio* audio = nullptr;
        ScrollArea* scroll_area = nullptr;
    };
    const Objects& objects() const { return rare_ ? rare_->objects : kNoObjects; }
    Objects& edit_objects();
    // A table's border spacing in CSS pixels, kept apart with the back end's objects.
    struct Spacing {
        int x = 0, y = 0;
    };
    const Spacing& table_spacing() const { return rare_ ? rare_->spacing : kNoSpacing; }
    Spacing& edit_table_spacing();
    // What layout measured of the Block, remembered: its intrinsic widths (index 0 and 1) and the
    // requests they answer, and a table cell's measuring layout (the requests it was measured with
    // and the height it needed, which depend on nothing else). Kept apart, made when first measured;
    // reset forgets them.
    struct Measures {
        SizeRequest width_request[2] = {{2, -1000}, {2, -1000}};
        int intrinsic_width[2] = {0, 0};
        SizeRequest measured_width_request = {2, -1000}, measured_height_request = {2, -1000};
        int measured_height = 0;
    };
    const Measures& measures() const { return measures_ ? *measures_ : kNoMeasures; }
    Measures& edit_measures();

private:
    friend class HtmlCore;
    friend struct HtmlCorePrivate; // the engine's working state places Blocks

    static const Offsets kNoOffsets;
    static const Objects kNoObjects;
    static const Spacing kNoSpacing;
    static const Measures kNoMeasures;
    // The parts few Blocks have, together: the back end's objects, the positioned offsets and a
    // table's spacing.
    struct Rare {
        Objects objects;
        Offsets offsets;
        Spacing spacing;
    };
    Rare& rare();
    std::unique_ptr<Rare> rare_;
    std::unique_ptr<Measures> measures_;

    // Where HtmlCore::draw last placed this Block and where its children go, in which of the
    // engine's placement generations (0: not placed by draw; place_block, the eager placement a back
    // end may call, leaves 0 behind). Copies and reset Blocks start unplaced.
    struct Placement {
        uint32_t generation = 0;
        int x = 0, y = 0;             // the origin the Block was placed at
        int child_x = 0, child_y = 0; // the origin of its children, when has_children
        bool has_children = false;
    };
    Placement placed_;

    // Hands the Block's own Input, Video, Audio and ScrollArea back to the back end.
    void release_backend_objects();
    // Drops the engine's name entry when it still points at this Block.
    void forget_name();
};

// Block::paint_background as a free function, for back ends that take a function.
void paint_background_of(HtmlBackend::Block* block, int x, int y, int w, int h);

} // namespace qorhtml
