#pragma once

#include "common/base/line_metrics.h"
#include "common/css/css.h"
#include "common/style/css_value.h"
#include "common/style/size_request.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qorhtml {

class CSSBox;
class HtmlTokenizer;
class RoundedBox;
template <typename T>
class matrix;

// The HTML document engine: owns one document (a tree of Blocks), its style sheet, the viewport and
// a zoom factor; parses, styles, lays out and walks the tree. It never draws: every output device
// operation is a virtual a back end implements (the screen widget layer, the printer, test back ends).
class HtmlCore {
public:
    using SizeRequest = qorhtml::SizeRequest;
    // Element attributes, name to value.
    typedef std::map<std::string, std::string> Attributes;
    // Declared value texts of one element: a row per interaction state (0 normal, 1 active, 2 focus,
    // 3 active and focus, 4 disabled), indexed by CSS::Property; null where nothing is declared.
    typedef const char* DeclarationTable[CSS::kStateCount][CSS::kPropertyCount];

    class Block;

    // Font and text colours of a Block; shared between Blocks whose styles are equal.
    class FontStyle {
    public:
        FontStyle(const std::string& family = "times", int size = 12, int flags = 0, uint32_t color = 255);

        bool operator==(const FontStyle& other) const;
        bool operator!=(const FontStyle& other) const { return !(*this == other); }
        // Applies the font declarations of an element: colours of every state, the rest from row 0.
        void parse(const char* table[CSS::kStateCount][CSS::kPropertyCount]);

        std::string family;    // lower case
        int size;              // pixels
        CSSValue line_height;  // a bare number is stored as a percentage
        // bit 0 italic; 1 underline; 2 line-through; 3 overline; 4-7 stretch code;
        // 8-11 weight / 100; 31 text-overflow ellipsis
        int flags;
        uint32_t color[CSS::kStateCount];  // packed 0xRRGGBBAA per interaction state
        int text_align = 0;                // 0 unset, 1 left, 2 center, 3 right, 4 justify
    };

    // Inherited properties carried down the document build, from an element to its content.
    struct InheritedStyle {
        explicit InheritedStyle(const FontStyle& font = FontStyle()) : font(font) {}

        FontStyle font;                               // family, size, line height, flags, colours, text-align
        uint32_t background_color[CSS::kStateCount] = {0, 0, 0, 0, 0};  // copied into TEXT Blocks
        int align = 0;                                // 0 unset, 1 left, 2 center, 3 right
        int valign = 0;                               // 0 unset, 1 top, 2 middle, 3 bottom
        int z_level = 0;
        unsigned char embedding_open = 0;             // an inline element of this record opened a bidi embedding
        int white_space = 0;                          // 0 normal, 1 nowrap, 2 pre-line, 3 pre-wrap, 4 pre
        int word_break = 0;                           // 0 normal, 1 break-word, 2 break-all
        int direction = 0;                            // 0 unset, 1 ltr, 2 rtl
    };

    // A picture of an img element, made by the back end.
    class Image {
    public:
        virtual ~Image() = default;
        // Drawn size w x h device pixels at (x, y); a negative w or h means the natural size times zoom.
        virtual void set_size(int x, int y, int w, int h, float zoom) = 0;
        // Moves the image to (x, y), keeping its size.
        virtual void attach(int x, int y) = 0;
        virtual int width() const = 0;   // natural width
        virtual int height() const = 0;  // natural height
        virtual void draw() = 0;
    };

    // A background image or gradient; the engine stores its geometry, size and placement here.
    class BGImage {
    public:
        virtual ~BGImage() = default;
        // Stores the box it paints (device pixels) and the zoom.
        virtual void set_geometry(int x, int y, int w, int h, float zoom);
        // Reads a background-size value: "contain", "cover" or one or two sizes (negative: percent).
        virtual void set_size(const char* background_size);
        virtual void draw(int x, int y, int w, int h) = 0;
        // Whether the background colour must be painted under the image.
        virtual bool needs_fill() const;
        virtual int image_width() const = 0;
        virtual int image_height() const = 0;

        int x = 0, y = 0, w = 0, h = 0;
        float zoom = 1.0f;
        int size_mode = 0;  // 0 explicit sizes, 1 contain, 2 cover
        int size_w = 0;     // negative: percent; 0 not given
        int size_h = 0;
        int repeat = 0;     // 0 no-repeat, 1 repeat-x, 2 repeat-y, 3 both
        CSSValue pos_x;
        CSSValue pos_y;
    };

    // The border image of a Block in one interaction state.
    class BorderImage {
    public:
        virtual ~BorderImage() = default;
        // Paints into the Block's border box.
        virtual void draw(int x, int y, int w, int h) = 0;
    };

    // A scrollable (or ticker, marquee) area over a Block with an overflow value.
    class ScrollArea {
    public:
        virtual ~ScrollArea() = default;
        // Called after the area's child controls have been created.
        virtual void end() = 0;
        // The area's border box in device pixels.
        virtual void set_geometry(int x, int y, int w, int h, float zoom) = 0;
        virtual void attach_block(Block* block) = 0;
        // The number that follows a ticker or marquee keyword in the overflow declaration.
        virtual void set_mode(int parameter);

        int mode = 0;          // overflow code of the Block minus 1
        int scrollbars = 0;    // bit 0 vertical bar needed, bit 1 horizontal bar needed
        float scroll_x = 0.0f; // CSS pixels scrolled
        float scroll_y = 0.0f;
    };

    // An audio element's player; the back end keeps what it needs in `src`.
    class Audio {
    public:
        virtual ~Audio() = default;

        std::string src;
    };

    // A video element's player.
    class Video {
    public:
        virtual ~Video() = default;
        // The content box in device pixels.
        virtual void set_geometry(int x, int y, int w, int h, float zoom) = 0;
        virtual void start() = 0;
    };

    // A form control (text entry, PIN entry, button, list, ...), made by the back end.
    class Input {
    public:
        virtual ~Input() = default;
        virtual void set_geometry(int x, int y, int w, int h, float zoom) = 0;
        virtual int preferred_width() const = 0;
        virtual int preferred_height() const = 0;
        virtual int baseline() const = 0;
        // Adds an option to a choice control; other controls ignore it.
        virtual void add_option(const std::string& label, const std::string& value, const std::string& action) = 0;
        virtual void draw() = 0;
        virtual bool take_focus();
        virtual std::string name() const { return name_; }
        virtual std::string value() const { return value_; }
        virtual std::string action() const { return action_; }
        virtual void set_name(const std::string& name) { name_ = name; }
        virtual void set_value(const std::string& value) { value_ = value; }
        virtual void set_action(const std::string& action) { action_ = action; }
        virtual void select_option(int index);

    protected:
        std::string name_;
        std::string value_;
        std::string action_;
    };

    // One element, one run of text (TEXT), or a piece inline layout cut out of a line (SPACE, FRAGMENT).
    class Block {
    public:
        // Type codes; the names of the element types follow their tags.
        enum Type : int {
            TEXT = 0, SPACE = 1, FRAGMENT = 2, BR = 3, HR = 4, IMG = 5, INPUT = 6, SOURCE = 7,
            HIDDEN = 8, ROOT = 9, P = 10, H1 = 11, H6 = 16, PRE = 17, DIV = 18, SPAN = 19, CENTER = 20,
            UL = 21, OL = 22, LI = 23, TABLE = 24, TR = 25, TH = 26, TD = 27, BUTTON = 28, SELECT = 29,
            OPTION = 30, VIDEO = 31, AUDIO = 32
        };

        Block(HtmlCore* core, Block* parent, int type, const std::string& text, const InheritedStyle& style,
              const Attributes& attributes);
        // A copy of every field that is not owned: no children, no back-end objects, no name entry.
        Block(const Block& other);
        Block& operator=(const Block&) = delete;
        virtual ~Block();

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

        // Changes the z level of a subtree.
        static void add_z(Block* block, int delta);
        static void set_z(Block* block, int value);
        // The cell grid of a table: each cell at its top-left position, spanned positions empty.
        static void build_table_grid(matrix<Block*>& grid, const Block& table);

        int type;
        HtmlCore* core;
        Block* parent;
        std::vector<boost::shared_ptr<Block>> children;
        int position = 0;  // 0 static, 1 relative, 2 absolute, 3 fixed
        CSSValue top, right, bottom, left;
        int z_level = 0;
        std::string text;
        uint32_t background_color[CSS::kStateCount];
        boost::shared_ptr<FontStyle> font;
        boost::shared_ptr<CSSBox> box;
        int box_sizing = 0;  // 0 unset, 1 content-box, 2 border-box
        int spacing_x = 0, spacing_y = 0;
        unsigned char fixed_layout = 0;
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
        unsigned char break_before = 0, break_after = 0;
        int wrap_flags = 0;      // bit 0 keep spaces, 1 no wrapping, 2 break-word, 3 break-all
        int text_align = 0;      // 0 unset, 1 left, 2 center, 3 right, 4 justify
        int vertical_align = 0;  // 0 baseline, 1 top, 2 middle, 3 bottom
        int content_valign = 0;  // 0 unset, 1 top, 2 middle, 3 bottom
        int direction = 0;       // 0 unset, 1 ltr, 2 rtl
        int display = 0;         // 0 inline, 1 table-cell, 2 block, 3 inline-block
        Attributes attributes;
        int colspan = 1, rowspan = 1;
        Input* input = nullptr;
        boost::shared_ptr<Image> image;
        boost::shared_ptr<BGImage> bg_image[CSS::kStateCount];
        boost::shared_ptr<BorderImage> border_image[CSS::kStateCount];
        Video* video = nullptr;
        Audio* audio = nullptr;
        ScrollArea* scroll_area = nullptr;
        int overflow = 0;  // 0 visible, 1 hidden, 2 scroll, 3 auto, 4 autogrid, 5-7 tickers, 8-10 marquees
        SizeRequest width_request[2];
        int intrinsic_width[2] = {0, 0};

    private:
        // Hands the Block's own Input, Video, Audio and ScrollArea back to the back end.
        void release_backend_objects();
        // Drops the engine's name entry when it still points at this Block.
        void forget_name();
    };

    // The node navigator with which selector matching walks up the Block tree.
    class Navigator : public CSS::NodeNavigator {
    public:
        explicit Navigator(Block* start) : current(start) {}

        NodeNavigator* clone() const override;
        bool valid() const override;
        bool to_parent() override;
        std::string tag() const override;
        std::string class_name() const override;
        std::string id() const override;

        Block* current;
        unsigned char at_start = 1;
    };

    HtmlCore(int width, int height);
    virtual ~HtmlCore();
    HtmlCore(const HtmlCore&) = delete;
    HtmlCore& operator=(const HtmlCore&) = delete;

    // Builds a new document from HTML text and lays it out for the viewport.
    void load(const std::string& html, const std::string& base_dir, bool body_only);
    // Drops the document; the style sheet, base directory and viewport remain.
    void clear();
    // Makes the sheet of a CSS file the document (and base) style sheet; an empty path changes nothing.
    void load_css_file(const std::string& path);
    // Appends the rules of a CSS text to the document style sheet without changing the old sheet object.
    void build_style_sheet(const std::string& text, const std::string& name);
    // Intrinsic width of a Block subtree: index 0 narrowest, 1 unwrapped.
    int get_width(Block* block, int index, SizeRequest& request);
    // Inserts the z levels of a subtree into z_levels.
    void collect_z(Block* block);

    // Back-end factories; an empty answer means the back end cannot provide the object.
    virtual boost::shared_ptr<Image> create_image(Block* block, const std::string& src) = 0;
    virtual boost::shared_ptr<BGImage> create_bg_image(const std::string& value) = 0;
    virtual boost::shared_ptr<BorderImage> create_border_image(
        Block* block, const char* table[CSS::kStateCount][CSS::kPropertyCount], int state) = 0;
    virtual Video* create_video(const std::string& src, const Attributes& attributes) = 0;
    virtual void delete_video(Video* video) = 0;
    virtual Audio* create_audio(const std::string& src, const Attributes& attributes);
    virtual void delete_audio(Audio* audio);
    virtual ScrollArea* create_scroll_area(Block* block, int mode, const std::string& name) = 0;
    virtual void delete_scroll_area(ScrollArea* area) = 0;

    // Painting; rectangles in device pixels, colours packed 0xRRGGBBAA.
    virtual void get_origin(int& x, int& y);
    virtual void set_color(uint32_t color) = 0;
    virtual void set_font(const FontStyle& font) = 0;
    virtual void push_clip(int x, int y, int w, int h) = 0;
    virtual void pop_clip() = 0;
    virtual bool is_clipped(int x, int y, int w, int h);
    virtual bool clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) = 0;
    virtual void draw_line(int x1, int y1, int x2, int y2) = 0;
    virtual void draw_text(const char* text, int x, int y) = 0;
    virtual void draw_text(const char* text, int length, int x, int y) = 0;
    virtual void fill_rect(int x, int y, int w, int h) = 0;
    virtual void fill_rect(int x, int y, int w, int h, uint32_t color) = 0;
    virtual void push_paint_mask(const RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom,
                                 uint32_t left, bool mask_inside) = 0;
    virtual void pop_paint_mask() = 0;

    // Text metrics in the current font.
    virtual int text_width(const char* text) = 0;
    virtual int text_width(const char* text, int length) = 0;
    virtual int font_height() = 0;
    virtual int font_descent() = 0;
    virtual void text_extents(const char* text, int& dx, int& dy, int& w, int& h) = 0;
    virtual void text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h) = 0;
    // A page break asked for by a "formfeed" element; returns the y at which layout continues.
    virtual int form_feed();

    // The engine's own layout and drawing steps, virtual so that a back end can replace them.
    virtual void layout(Block* block, SizeRequest& width, SizeRequest& height, int pass);
    virtual void layout_viewport(SizeRequest& width, SizeRequest& height, int& doc_width, int& doc_height);
    virtual void layout_inline(Block* block, SizeRequest& width, SizeRequest& height, int pass);
    virtual LineMetrics emit_line(std::vector<boost::shared_ptr<Block>>& children, int top, std::u32string& text,
                                  std::vector<Block*>& owners, int align_width, bool last_line);
    virtual void layout_table(Block* table, SizeRequest& width, SizeRequest& height);
    virtual void place_block(Block* block, int x, int y);
    virtual void place_children(Block* block, int x, int y);
    virtual void draw_block(Block* block);
    virtual void draw_children(Block* element);
    virtual bool query_flag() const;
    virtual bool video_available() const;
    virtual bool audio_available() const;
    virtual LineMetrics measure_text(const std::string& text, const CSSValue& line_height);
    virtual LineMetrics measure_run(std::u32string& text, std::vector<Block*>& owners);

    // Form controls; kind codes 0-18 as the document build chooses them.
    virtual Input* create_input(Block* block, int kind, const InheritedStyle& style, const Attributes& attributes,
                                const char* table[CSS::kStateCount][CSS::kPropertyCount]) = 0;
    virtual void delete_input(Input* input) = 0;
    // A form value without a control (a hidden input).
    virtual void set_hidden_value(const std::string& name, const std::string& value);

    // Lays out again when the viewport size changes.
    virtual void resize(int width, int height);
    // Places the tree at device position (x, y) and paints it once per z level, lowest first.
    virtual void draw(int x, int y);

    Block root;
    int width, height;
    int doc_width = 0, doc_height = 0;
    std::set<int> z_levels;
    int current_z = 0;
    std::string base_dir;
    std::string default_font = "times";
    int default_font_size = 12;
    boost::shared_ptr<CSS> css;
    float zoom;
    std::map<std::string, Block*> named_blocks;
    int state = 0;

protected:
    // One level of the document build: reads tokens into `parent` until the level's end.
    void build_block(Block* parent, HtmlTokenizer& tokenizer, InheritedStyle style, std::string parent_tag);

private:
    friend class Block;

    // Nesting depth of the build: deeper block elements are built without a level of their own.
    static constexpr int kMaxBuildDepth = 200;

    friend class DocumentBuild;

    // The sheet a load starts from: the last CSS file, what was appended outside a load, or a sheet
    // a back end put into `css` itself.
    boost::shared_ptr<CSS> base_css_;
    // The sheet the last load ended with (the base plus that document's head style).
    boost::shared_ptr<CSS> loaded_css_;
    bool in_load_ = false;
    // Set while ~HtmlCore runs: the back end is gone, so Blocks must not call its operations.
    bool backend_gone_ = false;
    int build_depth_ = 0;
};

// Block::paint_background as a free function, for back ends that take a function.
void paint_background_of(HtmlCore::Block* block, int x, int y, int w, int h);

}  // namespace qorhtml
