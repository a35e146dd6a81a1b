#pragma once

#include "common/base/line_metrics.h"
#include "common/css/css.h"
#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/engine/html_backend.h"
#include "common/engine/style/font_style.h"
#include "common/engine/style/inherited_style.h"
#include "common/geometry/size_request.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qorhtml {

struct HtmlCorePrivate; // the engine's working state (html_core_private.h)

// The HTML document engine: owns one document (a tree of Blocks), its style sheet, the viewport and
// a zoom factor; parses, styles, lays out and walks the tree. It never draws: every output device
// operation is a virtual of HtmlBackend that a back end implements (the screen widget layer, the
// printer, test back ends).
class HtmlCore : public HtmlBackend {
public:
    using SizeRequest = qorhtml::SizeRequest;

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

private:
    // First, so that it exists while the tree is built and destroyed.
    std::unique_ptr<HtmlCorePrivate> work_;

public:
    HtmlCore(int width, int height);
    virtual ~HtmlCore();
    HtmlCore(const HtmlCore&) = delete;
    HtmlCore& operator=(const HtmlCore&) = delete;

    // The zoom factors set_zoom accepts (device pixels per CSS pixel).
    static constexpr float kMinZoom = 0.01f;
    static constexpr float kMaxZoom = 100.0f;
    // Sets `zoom` to a finite value from kMinZoom to kMaxZoom; false (and the zoom unchanged) otherwise.
    bool set_zoom(float zoom);

    // Builds a new document from HTML text and lays it out for the viewport.
    void load(const std::string& html, const std::string& base_dir, bool body_only);
    // Drops the document; the style sheet, base directory and viewport remain.
    void clear();
    // Returns every Input, Video, Audio and ScrollArea of the tree through the back end's delete
    // operations, emptying the document. A back end calls it in its own destructor: the engine's
    // destructor never deletes an object a back end made (a debug build aborts when one is left).
    void release_backend_objects();
    // Makes the sheet of a CSS file the document (and base) style sheet; an empty path changes nothing.
    void load_css_file(const std::string& path);
    // The same for the text of a CSS file that the caller has read from `path` (url()s resolve
    // against its folder): the sheet is made of that text, and the file is not read again.
    void load_css_text(const std::string& text, const std::string& path);
    // Appends the rules of a CSS text to the document style sheet without changing the old sheet object.
    void build_style_sheet(const std::string& text, const std::string& name);
    // Intrinsic width of a Block subtree: index 0 narrowest, 1 unwrapped.
    int get_width(Block* block, int index, SizeRequest& request);
    // Inserts the z levels of a subtree into z_levels.
    void collect_z(Block* block);
    // A back end that reorders the children of Blocks (the screen keeps them in z order) calls it
    // afterwards: the next draw places the tree again and no longer trusts the child order it knew.
    void children_reordered();

    // The engine's own layout and drawing steps, virtual so that a back end can replace them.
    virtual void layout(Block* block, SizeRequest& width, SizeRequest& height, int pass);
    virtual void layout_viewport(SizeRequest& width, SizeRequest& height, int& doc_width, int& doc_height);
    virtual void layout_inline(Block* block, SizeRequest& width, SizeRequest& height, int pass);
    virtual LineMetrics emit_line(std::vector<boost::shared_ptr<Block>>& children, int top,
                                  std::u32string& text, std::vector<Block*>& owners, int align_width,
                                  bool last_line);
    virtual void layout_table(Block* table, SizeRequest& width, SizeRequest& height);
    // The device rectangles of a whole subtree, and its objects' geometry, at once.
    virtual void place_block(Block* block, int x, int y);
    virtual void place_children(Block* block, int x, int y);
    virtual void draw_block(Block* block);
    virtual void draw_children(Block* element);
    virtual LineMetrics measure_text(const std::string& text, const CSSValue& line_height);
    virtual LineMetrics measure_run(std::u32string& text, std::vector<Block*>& owners);

    // Lays out again when the viewport size changes.
    virtual void resize(int width, int height);
    // Paints the tree at device position (x, y) once per z level, lowest first. Places what it paints
    // first, and only where the layout, the zoom or the origin changed (html_backend.h).
    virtual void draw(int x, int y);
    // True when draw keeps the geometry of every back-end object (inputs, images, videos, scroll
    // areas) current, also outside the clip: a screen's widgets live beside the drawing walk. A back
    // end that only paints what the walk meets answers false; the walk places what it draws.
    virtual bool places_every_object() const;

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

private:
    friend class HtmlBackend::Block;
    friend class DocumentBuild;

    // Makes a style file's sheet (empty: the file could not be read or parsed) the document and
    // base style sheet.
    void use_css_file_sheet(boost::shared_ptr<CSS> sheet, const std::string& path);
};

} // namespace qorhtml
