#pragma once

#include "common/css/css.h"
#include "common/css/css_value.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace qorhtml {

class RoundedBox;

// What a back end of the engine implements: the device operations the engine calls and the objects
// those operations hand out. A back end derives from HtmlCore (which derives from this class), never
// from this class alone; everything a back-end author needs to read is here.
//
// Ownership of the objects a back end makes: images, background and border images are shared
// pointers. Inputs, videos, audios and scroll areas stay the back end's: the Block they were made for
// hands them back through the matching delete operation when it is cleared or destroyed. A back end
// calls HtmlCore::release_backend_objects() in its own destructor; the engine's destructor never
// deletes an object a back end made (they may be owned elsewhere, as toolkit widgets are by their
// parent group), and a debug build aborts with a message when one is still in the tree.
//
// Placement and drawing: HtmlCore::draw places the tree once per layout, zoom or origin change, and
// only what it needs: the Blocks inside the clip, and every Block whose object has a geometry. A Block
// outside the clip keeps its last device rectangle until a draw reaches it. place_block and
// place_children place a whole subtree at once, for a back end that needs that (a scroll area that
// places its Block's children itself); a back end that paints a Block's children itself does so
// through draw_children, which places the children it visits.
//
// Three rules every back end keeps, and the stub back end checks:
// - set_geometry (and Image::set_size) with an unchanged rectangle does nothing visible: the engine
//   hands each object its rectangle after every layout and whenever its Block moves, outside the clip
//   too, and a toolkit back end must not repaint or re-route events for a call that changes nothing.
// - Clip and paint-mask pushes and pops balance: every pop_clip follows its push_clip and every
//   pop_paint_mask its push_paint_mask, innermost first, within one draw (the engine keeps to this,
//   and so does a back end that paints Blocks itself). is_clipped depends on the clip alone and is
//   monotone: a rectangle inside one it calls clipped is clipped too, for draw asks it once for the
//   bounding box of a run of children and then passes over the whole run.
// - Nothing that outlives clear() or the next load holds a Block*: an object keeps its Block only
//   while the Block exists (it is deleted through the back end before its Block goes), and caches
//   kept across documents hold pictures, never Blocks. Every object that registers a timer or a
//   callback with a toolkit removes it in its own destructor.
class HtmlBackend {
public:
    // Element attributes, name to value.
    typedef std::map<std::string, std::string> Attributes;
    typedef CSS::DeclarationTable DeclarationTable;

    // Data types handed to the operations below; each is defined in a header of its own.
    class Block;           // common/engine/block.h
    class FontStyle;       // common/engine/style/font_style.h
    struct InheritedStyle; // common/engine/style/inherited_style.h

    // A picture of an img element, made by the back end.
    class Image {
    public:
        virtual ~Image() = default;
        // Drawn size w x h device pixels at (x, y); a negative w or h means the natural size times zoom.
        virtual void set_size(int x, int y, int w, int h, float zoom) = 0;
        // Moves the image to (x, y), keeping its size.
        virtual void attach(int x, int y) = 0;
        virtual int width() const = 0;  // natural width
        virtual int height() const = 0; // natural height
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
        int size_mode = 0; // 0 explicit sizes, 1 contain, 2 cover
        int size_w = 0;    // negative: percent; 0 not given
        int size_h = 0;
        int repeat = 0; // 0 no-repeat, 1 repeat-x, 2 repeat-y, 3 both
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
        float scroll_x = 0.0f; // device pixels of the zoomed content scrolled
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
        virtual void add_option(const std::string& label, const std::string& value,
                                const std::string& action) = 0;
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

    HtmlBackend() = default;
    HtmlBackend(const HtmlBackend&) = delete;
    HtmlBackend& operator=(const HtmlBackend&) = delete;
    virtual ~HtmlBackend() = default;

    // Factories; an empty answer means the back end cannot provide the object.
    virtual boost::shared_ptr<Image> create_image(Block* block, const std::string& src) = 0;
    virtual boost::shared_ptr<BGImage> create_bg_image(const std::string& value) = 0;
    virtual boost::shared_ptr<BorderImage> create_border_image(Block* block, DeclarationTable table,
                                                               int state) = 0;
    virtual Video* create_video(const std::string& src, const Attributes& attributes) = 0;
    virtual void delete_video(Video* video) = 0;
    virtual Audio* create_audio(const std::string& src, const Attributes& attributes);
    virtual void delete_audio(Audio* audio);
    virtual ScrollArea* create_scroll_area(Block* block, int mode, const std::string& name) = 0;
    virtual void delete_scroll_area(ScrollArea* area) = 0;
    // Form controls; kind codes 0-18 as the document build chooses them.
    virtual Input* create_input(Block* block, int kind, const InheritedStyle& style,
                                const Attributes& attributes, DeclarationTable table) = 0;
    virtual void delete_input(Input* input) = 0;
    // A form value without a control (a hidden input).
    virtual void set_hidden_value(const std::string& name, const std::string& value);
    virtual bool video_available() const;
    virtual bool audio_available() const;

    // Painting; rectangles in device pixels, colours packed 0xRRGGBBAA.
    virtual void get_origin(int& x, int& y);
    virtual void set_color(uint32_t color) = 0;
    virtual void set_font(const FontStyle& font) = 0;
    virtual void push_clip(int x, int y, int w, int h) = 0;
    virtual void pop_clip() = 0;
    // Whether (x, y, w, h) lies wholly outside the current clip; monotone (see the rules above).
    virtual bool is_clipped(int x, int y, int w, int h);
    virtual bool clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) = 0;
    virtual void draw_line(int x1, int y1, int x2, int y2) = 0;
    virtual void draw_text(const char* text, int x, int y) = 0;
    virtual void draw_text(const char* text, int length, int x, int y) = 0;
    virtual void fill_rect(int x, int y, int w, int h) = 0;
    virtual void fill_rect(int x, int y, int w, int h, uint32_t color) = 0;
    // Paints each border side whose colour has a non-zero alpha from that side's segments of `box`
    // (common/geometry/rounded_box.h); with mask_inside, later painting keeps to the box's inner
    // rectangles until the matching pop_paint_mask, which follows every push.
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
    virtual bool query_flag() const;
};

} // namespace qorhtml
