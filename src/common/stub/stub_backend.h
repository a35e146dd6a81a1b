#pragma once

#include "common/engine/html_core.h"
#include "common/stub/draw_log.h"

#include <memory>

#include <string>
#include <vector>

namespace qorhtml {

// A back end without a device, for tests and tools. Metrics are deterministic: a code point advances
// size / 2 pixels, ascent is 4/5 of the size and descent the rest. An image exists when its source
// names a size as "WxH" (such as "logo-120x40.png"), which is its natural size. Controls, scroll areas
// and media record what they receive; live-object counts catch leaks and double deletes. Every
// drawing call, its own and its objects', is recorded in the draw log. The back-end rules of
// html_backend.h are counted, not tolerated: clip and paint-mask pushes and pops (their depth and
// whether they balance), and the geometry calls its objects receive (how many changed anything).
class StubBackend : public HtmlCore {
public:
    // Geometry handed to the objects (set_geometry of controls, scroll areas and videos, set_size
    // of images): every call, and the calls whose rectangle or zoom differed from the object's last.
    struct GeometryCounts {
        int calls = 0;
        int changes = 0;
    };

    // How many back-end objects of each kind exist now, in the whole process.
    struct LiveCounts {
        int images = 0, bg_images = 0, border_images = 0, inputs = 0, scroll_areas = 0, videos = 0,
            audios = 0;
    };
    static LiveCounts live();

    // Controls record their kind, attributes and options.
    class StubInput : public Input {
    public:
        explicit StubInput(int kind);
        ~StubInput() override;
        void set_geometry(int x, int y, int w, int h, float zoom) override;
        int preferred_width() const override { return 100; }
        int preferred_height() const override { return 20; }
        int baseline() const override { return 15; }
        void add_option(const std::string& label, const std::string& value,
                        const std::string& action) override;
        void draw() override;
        void select_option(int index) override { selected = index; }

        int kind;
        std::vector<std::string> options; // "label|value|action"
        int selected = -1;
        std::shared_ptr<DrawLog> log;             // where draw() is recorded
        std::shared_ptr<GeometryCounts> geometry; // where set_geometry() is counted
        int x = 0, y = 0, w = -1, h = -1;         // the last geometry (w -1: none yet)
        float zoom = 0.0f;
    };

    // Scroll areas record their mode, the set_mode parameter and whether end() was called.
    class StubScrollArea : public ScrollArea {
    public:
        StubScrollArea();
        ~StubScrollArea() override;
        void end() override { ended = true; }
        void set_geometry(int x, int y, int w, int h, float zoom) override;
        void attach_block(Block* block) override;
        void set_mode(int parameter) override { mode_parameter = parameter; }

        int mode_parameter = -1; // -1: set_mode was not called
        bool ended = false;
        std::shared_ptr<DrawLog> log;             // where attach_block() is recorded
        std::shared_ptr<GeometryCounts> geometry; // where set_geometry() is counted
        int x = 0, y = 0, w = -1, h = -1;         // the last geometry (w -1: none yet)
        float zoom = 0.0f;
    };

    StubBackend(int width, int height);
    ~StubBackend() override;

    // Knobs: what the back end declines or offers (without a player a medium gets no object).
    bool decline_inputs = false;
    bool decline_scroll_areas = false;
    bool offer_video = false;
    bool offer_audio = false;
    // Whether the destructor releases the tree's objects (as every back end must) before the engine goes.
    bool clears_on_destruction = true;

    // What the build handed over.
    std::vector<std::string> hidden_values; // "name=value"
    std::vector<std::string> bg_image_values;

    boost::shared_ptr<Image> create_image(Block* block, const std::string& src) override;
    boost::shared_ptr<BGImage> create_bg_image(const std::string& value) override;
    boost::shared_ptr<BorderImage> create_border_image(Block* block, DeclarationTable table,
                                                       int state) override;
    Video* create_video(const std::string& src, const Attributes& attributes) override;
    void delete_video(Video* video) override;
    Audio* create_audio(const std::string& src, const Attributes& attributes) override;
    void delete_audio(Audio* audio) override;
    ScrollArea* create_scroll_area(Block* block, int mode, const std::string& name) override;
    void delete_scroll_area(ScrollArea* area) override;

    // The drawing calls received since construction or the last clear_draw_log().
    const DrawLog& draw_log() const { return *log_; }
    void clear_draw_log() { log_->calls.clear(); }
    // The geometry calls the objects received since construction or the last clear.
    const GeometryCounts& geometry_counts() const { return *geometry_; }
    void clear_geometry_counts() { *geometry_ = GeometryCounts(); }

    // The deepest nesting of clip and paint-mask pushes seen (the device clip not counted), and
    // whether a pop ever came without its push (a pop_clip for a paint mask, say) or a draw ended
    // with pushes of its own still open.
    int max_depth = 0;
    bool unbalanced = false;
    // Pushes not yet popped, innermost last: 'c' a clip, 'm' a paint mask.
    const std::string& open_pushes() const { return open_; }
    // A clip the device starts with (its visible area); is_clipped answers against it and pushed clips.
    void set_device_clip(int x, int y, int w, int h);

    void draw(int x, int y) override;
    // Draws as the walk did before draw placed lazily and passed over what lies outside the clip:
    // the whole tree placed by place_block, then every z level walked child by child. The reference
    // that draw's output is compared with, call for call.
    void draw_reference(int x, int y);
    // One band as a printer's driver draws it: the band (0, 0, width, rows) pushed as the clip, the
    // document drawn shifted up by `top` (by draw, or by draw_reference), the clip popped again.
    // The draw log holds that band's calls alone; answers their text.
    std::string draw_band(int top, int width, int rows, bool reference);
    void draw_block(Block* block) override;
    void set_color(uint32_t color) override;
    void set_font(const FontStyle& font) override;
    void push_clip(int x, int y, int w, int h) override;
    void pop_clip() override;
    bool is_clipped(int x, int y, int w, int h) override;
    bool clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) override;
    void draw_line(int x1, int y1, int x2, int y2) override;
    void draw_text(const char* text, int x, int y) override;
    void draw_text(const char* text, int length, int x, int y) override;
    void fill_rect(int x, int y, int w, int h) override;
    void fill_rect(int x, int y, int w, int h, uint32_t color) override;
    void push_paint_mask(const RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom, uint32_t left,
                         bool mask_inside) override;
    void pop_paint_mask() override;

    int text_width(const char* text) override;
    int text_width(const char* text, int length) override;
    int font_height() override;
    int font_descent() override;
    void text_extents(const char* text, int& dx, int& dy, int& w, int& h) override;
    void text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h) override;

    bool video_available() const override { return offer_video; }
    bool audio_available() const override { return offer_audio; }

    Input* create_input(Block* block, int kind, const InheritedStyle& style, const Attributes& attributes,
                        DeclarationTable table) override;
    void delete_input(Input* input) override;
    void set_hidden_value(const std::string& name, const std::string& value) override;

private:
    struct ClipRect {
        int64_t x, y, w, h;
    };
    DrawCall& record(DrawCall::Kind kind, int a = 0, int b = 0, int c = 0, int d = 0);
    void push(char kind);
    void pop(char kind);

    std::shared_ptr<DrawLog> log_;
    std::shared_ptr<GeometryCounts> geometry_;
    std::string open_;
    std::vector<ClipRect> clips_; // the device clip (when set) and pushed clips, intersected
    bool device_clip_ = false;
    uint32_t color_ = 0;
    int font_size_ = 12;
    uint32_t font_color_ = 255;
};

} // namespace qorhtml
