/*
 * Carries out the engine's device calls without a device: drawing goes to a log, text is measured
 * by arithmetic on the font size, and images, controls, scroll areas and media are small objects
 * that keep or record what they are told. The back end shares its log and geometry tally with
 * these objects through shared pointers, so their calls join one sequence and clearing it affects
 * them all. A stack of rectangles answers clip queries, while a string of open pushes checks
 * balance. Colour and font must be set before the calls that use them, because a call records the
 * values current at that moment.
 */
#include "common/stub/stub_backend.h"

#include "common/geometry/rounded_box.h"

#include <algorithm>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace qorhtml {

namespace {

// Shared by all back ends in the process; the counts are atomic so that objects may come and go on
// different threads.
struct Counters {
    std::atomic<int> images{0}, bg_images{0}, border_images{0}, inputs{0}, scroll_areas{0}, videos{0},
        audios{0};
};

Counters& counters()
{
    // Built on first use, so the order in which static objects are initialised does not matter.
    static Counters c;
    return c;
}

void recordRect(DrawLog& log, DrawCall::Kind kind, int x, int y, int w, int h)
{
    DrawCall call;
    call.kind = kind;
    call.a = x;
    call.b = y;
    call.c = w;
    call.d = h;
    log.calls.push_back(call);
}

// The last geometry an object was given; counts the call, and the change when there is one.
struct LastGeometry {
    int x = 0, y = 0, w = -1, h = -1;
    float zoom = 0.0f;
    bool given = false;

    void note(StubBackend::GeometryCounts* counts, int nx, int ny, int nw, int nh, float nzoom)
    {
        // An object without a tally, such as a control constructed directly, is simply not
        // counted.
        if (!counts)
            return;
        ++counts->calls;
        // The first geometry counts as a change whatever its values, since there is nothing to
        // compare it with. Repeating the same rectangle and zoom raises calls but not changes.
        if (!given || nx != x || ny != y || nw != w || nh != h || nzoom != zoom)
            ++counts->changes;
        *this = LastGeometry{nx, ny, nw, nh, nzoom, true};
    }
};

// A control's or scroll area's set_geometry: counted, and kept in its public fields.
template <typename Object> void noteGeometry(Object& o, int x, int y, int w, int h, float zoom)
{
    // The previous geometry is rebuilt from the public fields, where w -1 means none yet, so the
    // comparison has to come before they are overwritten.
    LastGeometry last{o.x, o.y, o.w, o.h, o.zoom, o.w >= 0};
    last.note(o.geometry.get(), x, y, w, h, zoom);
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.zoom = zoom;
}

// Drawn at its natural size until set_size says otherwise.
class StubImage : public HtmlCore::Image {
public:
    StubImage(int w, int h, std::shared_ptr<DrawLog> log,
              std::shared_ptr<StubBackend::GeometryCounts> geometry)
        : w_(w), h_(h), drawn_w_(w), drawn_h_(h), log_(std::move(log)), geometry_(std::move(geometry))
    {
        ++counters().images;
    }
    ~StubImage() override { --counters().images; }
    void set_size(int x, int y, int w, int h, float zoom) override
    {
        // Compares the sizes as passed, before a negative one is resolved, so a repeated request
        // for the natural size is no change.
        last_.note(geometry_.get(), x, y, w, h, zoom);
        x_ = x;
        y_ = y;
        // A negative size asks for the natural one scaled by the zoom: 120 pixels at zoom 1.5 are
        // drawn 180 wide. Width and height are resolved separately, so one may be given and the
        // other natural.
        drawn_w_ = w < 0 ? round_to_int(static_cast<float>(w_) * zoom) : w;
        drawn_h_ = h < 0 ? round_to_int(static_cast<float>(h_) * zoom) : h;
    }
    // Moves the image and keeps its drawn size; this is not counted as a geometry call.
    void attach(int x, int y) override
    {
        x_ = x;
        y_ = y;
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    void draw() override { recordRect(*log_, DrawCall::kImage, x_, y_, drawn_w_, drawn_h_); }

private:
    int w_, h_;
    int x_ = 0, y_ = 0, drawn_w_, drawn_h_;
    std::shared_ptr<DrawLog> log_;
    std::shared_ptr<StubBackend::GeometryCounts> geometry_;
    LastGeometry last_;
};

class StubBGImage : public HtmlCore::BGImage {
public:
    explicit StubBGImage(std::shared_ptr<DrawLog> log) : log_(std::move(log)) { ++counters().bg_images; }
    ~StubBGImage() override { --counters().bg_images; }
    // Goes into the draw log rather than the geometry tally, so a comparison of logs also covers
    // background placement.
    void set_geometry(int x, int y, int w, int h, float zoom) override
    {
        BGImage::set_geometry(x, y, w, h, zoom);
        recordRect(*log_, DrawCall::kBGImageGeometry, x, y, w, h);
    }
    void draw(int x, int y, int w, int h) override { recordRect(*log_, DrawCall::kBGImage, x, y, w, h); }
    // A fixed size, the same for an image and a gradient, keeps layouts that depend on it
    // repeatable.
    int image_width() const override { return 16; }
    int image_height() const override { return 16; }

private:
    std::shared_ptr<DrawLog> log_;
};

class StubBorderImage : public HtmlCore::BorderImage {
public:
    explicit StubBorderImage(std::shared_ptr<DrawLog> log) : log_(std::move(log))
    {
        ++counters().border_images;
    }
    ~StubBorderImage() override { --counters().border_images; }
    void draw(int x, int y, int w, int h) override { recordRect(*log_, DrawCall::kBorderImage, x, y, w, h); }

private:
    std::shared_ptr<DrawLog> log_;
};

class StubVideo : public HtmlCore::Video {
public:
    StubVideo(std::shared_ptr<DrawLog> log, std::shared_ptr<StubBackend::GeometryCounts> geometry)
        : log_(std::move(log)), geometry_(std::move(geometry))
    {
        ++counters().videos;
    }
    ~StubVideo() override { --counters().videos; }
    void set_geometry(int x, int y, int w, int h, float zoom) override
    {
        last_.note(geometry_.get(), x, y, w, h, zoom);
    }
    // Records just the fact of starting; the rectangle is zero because the geometry is counted in
    // set_geometry and not logged.
    void start() override { recordRect(*log_, DrawCall::kVideo, 0, 0, 0, 0); }

private:
    std::shared_ptr<DrawLog> log_;
    std::shared_ptr<StubBackend::GeometryCounts> geometry_;
    LastGeometry last_;
};

class StubAudio : public HtmlCore::Audio {
public:
    explicit StubAudio(const std::string& source)
    {
        src = source;
        ++counters().audios;
    }
    ~StubAudio() override { --counters().audios; }
};

// Number of code points of UTF-8 text (continuation bytes do not count).
int codePoints(const char* text, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

// The first "WxH" in a name (one to five digits each side) gives a natural size.
bool sizeFromName(const std::string& name, int& w, int& h)
{
    // The bounds test lets the scan below run up to the end of the name. The cast matters because
    // isdigit is undefined for negative char values.
    auto digit = [&name](size_t i) {
        return i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]));
    };
    // An x without digits on both sides is passed over: in "box-10x20" the first x follows a
    // letter, and the second gives 10 and 20.
    for (size_t x = name.find('x'); x != std::string::npos; x = name.find('x', x + 1)) {
        size_t begin = x;
        // At most five digits are taken, those nearest the x, so "123456x10" gives a width of
        // 23456 and atoi stays within int.
        while (begin > 0 && digit(begin - 1) && x - begin < 5)
            --begin;
        size_t end = x + 1;
        while (digit(end) && end - x - 1 < 5)
            ++end;
        if (begin == x || end == x + 1)
            continue;
        w = std::atoi(name.substr(begin, x - begin).c_str());
        h = std::atoi(name.substr(x + 1, end - x - 1).c_str());
        return true;
    }
    return false;
}

} // namespace

// The counts are read one after another, so they form a consistent set only while no other thread
// creates or deletes objects.
StubBackend::LiveCounts StubBackend::live()
{
    Counters& c = counters();
    LiveCounts counts;
    counts.images = c.images;
    counts.bg_images = c.bg_images;
    counts.border_images = c.border_images;
    counts.inputs = c.inputs;
    counts.scroll_areas = c.scroll_areas;
    counts.videos = c.videos;
    counts.audios = c.audios;
    return counts;
}

StubBackend::StubInput::StubInput(int kind) : kind(kind)
{
    ++counters().inputs;
}

StubBackend::StubInput::~StubInput()
{
    --counters().inputs;
}

void StubBackend::StubInput::set_geometry(int nx, int ny, int nw, int nh, float nzoom)
{
    noteGeometry(*this, nx, ny, nw, nh, nzoom);
}

void StubBackend::StubScrollArea::set_geometry(int nx, int ny, int nw, int nh, float nzoom)
{
    noteGeometry(*this, nx, ny, nw, nh, nzoom);
}

// The log is empty for a control that create_input did not make; such a control draws without a
// trace.
void StubBackend::StubInput::draw()
{
    if (log)
        recordRect(*log, DrawCall::kInput, kind, 0, 0, 0);
}

void StubBackend::StubScrollArea::attach_block(Block* block)
{
    // Takes the rectangle from the block at the moment of attaching, so the block's screen
    // position must be set by then.
    if (log)
        recordRect(*log, DrawCall::kScrollArea, block->screen_x, block->screen_y, block->screen_w,
                   block->screen_h);
}

void StubBackend::StubInput::add_option(const std::string& label, const std::string& value,
                                        const std::string& action)
{
    // The separators are not escaped, so a label or value containing "|" cannot be told apart from
    // the next field.
    options.push_back(label + "|" + value + "|" + action);
}

StubBackend::StubScrollArea::StubScrollArea()
{
    ++counters().scroll_areas;
}

StubBackend::StubScrollArea::~StubScrollArea()
{
    --counters().scroll_areas;
}

// The log and tally are shared pointers because an image held elsewhere may outlive the back end
// and still write to them.
StubBackend::StubBackend(int width, int height)
    : HtmlCore(width, height), log_(std::make_shared<DrawLog>()),
      geometry_(std::make_shared<GeometryCounts>())
{
}

// The release must happen here: once the base destructor runs, virtual calls no longer reach this
// class's delete functions. With the knob off, this destructor releases nothing.
StubBackend::~StubBackend()
{
    // the tree's objects go back through this back end while it still exists
    if (clears_on_destruction)
        release_backend_objects();
}

boost::shared_ptr<HtmlCore::Image> StubBackend::create_image(Block*, const std::string& src)
{
    // A name without a size yields a null pointer, which is how a missing image is played.
    int w = 0, h = 0;
    if (!sizeFromName(src, w, h))
        return boost::shared_ptr<Image>();
    return boost::shared_ptr<Image>(new StubImage(w, h, log_, geometry_));
}

boost::shared_ptr<HtmlCore::BGImage> StubBackend::create_bg_image(const std::string& value)
{
    // Kept before the decision, so values that get no object are listed too.
    bg_image_values.push_back(value);
    // A url has to start the value, while a gradient may stand anywhere in it, which also admits
    // prefixed or repeating forms.
    if (value.compare(0, 4, "url(") != 0 && value.find("gradient(") == std::string::npos)
        return boost::shared_ptr<BGImage>();
    return boost::shared_ptr<BGImage>(new StubBGImage(log_));
}

boost::shared_ptr<HtmlCore::BorderImage> StubBackend::create_border_image(Block*, DeclarationTable table,
                                                                          int state)
{
    // The source is looked up for the given state, and a null entry means it is not declared
    // there. Other than for backgrounds, a gradient gets no object.
    const char* source = table[state][CSS::BORDER_IMAGE_SOURCE];
    if (!source || std::strncmp(source, "url(", 4) != 0)
        return boost::shared_ptr<BorderImage>();
    return boost::shared_ptr<BorderImage>(new StubBorderImage(log_));
}

HtmlCore::Video* StubBackend::create_video(const std::string&, const Attributes&)
{
    // Declining returns null, so no object is counted and none has to be deleted.
    if (!offer_video)
        return nullptr;
    return new StubVideo(log_, geometry_);
}

void StubBackend::delete_video(Video* video)
{
    delete video;
}

HtmlCore::Audio* StubBackend::create_audio(const std::string& src, const Attributes&)
{
    if (!offer_audio)
        return nullptr;
    return new StubAudio(src);
}

void StubBackend::delete_audio(Audio* audio)
{
    delete audio;
}

HtmlCore::ScrollArea* StubBackend::create_scroll_area(Block*, int mode, const std::string&)
{
    if (decline_scroll_areas)
        return nullptr;
    // The log and tally are handed over after construction; until then the area neither records
    // nor counts.
    auto* area = new StubScrollArea();
    area->mode = mode;
    area->log = log_;
    area->geometry = geometry_;
    return area;
}

void StubBackend::delete_scroll_area(ScrollArea* area)
{
    delete area;
}

// The reference points into the log's vector and holds until the next call is recorded, so callers
// fill in the remaining fields at once.
DrawCall& StubBackend::record(DrawCall::Kind kind, int a, int b, int c, int d)
{
    recordRect(*log_, kind, a, b, c, d);
    return log_->calls.back();
}

void StubBackend::set_device_clip(int x, int y, int w, int h)
{
    // Replaces the whole stack, so it belongs before any clip is pushed. The device clip is not
    // entered in open_ and therefore adds no depth.
    clips_.assign(1, ClipRect{x, y, std::max(w, 0), std::max(h, 0)});
    device_clip_ = true;
}

void StubBackend::push(char kind)
{
    open_.push_back(kind);
    max_depth = std::max(max_depth, static_cast<int>(open_.size()));
}

void StubBackend::pop(char kind)
{
    // A pop of the wrong kind sets the flag and leaves the open pushes as they were, so the push
    // that was still open stays visible.
    if (open_.empty() || open_.back() != kind) {
        unbalanced = true;
        return;
    }
    open_.pop_back();
}

void StubBackend::draw(int x, int y)
{
    // Compared with the state before rather than with empty, because a caller may draw inside a
    // push of its own, as draw_band does.
    const std::string before = open_;
    HtmlCore::draw(x, y);
    // whatever the walk pushed, it popped again
    if (open_ != before)
        unbalanced = true;
}

void StubBackend::draw_reference(int x, int y)
{
    const std::string before = open_;
    // Positions for the whole tree must be in place before the first pass, as the passes below do
    // no placing here.
    place_block(&root, x, y);
    for (int z : z_levels) {
        current_z = z;
        draw_block(&root);
    }
    if (open_ != before)
        unbalanced = true;
}

std::string StubBackend::draw_band(int top, int width, int rows, bool reference)
{
    // The log must start empty for the text to hold this band alone; the band's own push and pop
    // are part of it.
    clear_draw_log();
    // The clip is in band coordinates and the document moves instead: with top 100, document row
    // 120 lands on band row 20.
    push_clip(0, 0, width, rows);
    if (reference)
        draw_reference(0, -top);
    else
        draw(0, -top);
    pop_clip();
    return draw_log().text();
}

void StubBackend::draw_block(Block* block)
{
    // The root is drawn once per pass, so its visit marks where a z level begins in the log.
    if (block == &root)
        record(DrawCall::kPass, current_z);
    HtmlCore::draw_block(block);
}

void StubBackend::set_color(uint32_t color)
{
    // Kept as well as logged, since lines and plain fills copy it into their own calls.
    color_ = color;
    record(DrawCall::kSetColor).color = color;
}

void StubBackend::set_font(const FontStyle& font)
{
    font_size_ = font.size;
    // A state outside the colour table falls back to the first entry. The font colour is kept
    // apart from color_, so set_color does not change text.
    font_color_ = font.color[state >= 0 && state < CSS::kStateCount ? state : 0];
    DrawCall& call = record(DrawCall::kSetFont, font.size, font.flags);
    call.text = font.family;
    call.color = font_color_;
}

void StubBackend::push_clip(int x, int y, int w, int h)
{
    // The log gets the rectangle as passed, while the stack below keeps the visible part.
    record(DrawCall::kPushClip, x, y, w, h);
    push('c');
    ClipRect r{x, y, std::max(w, 0), std::max(h, 0)};
    if (!clips_.empty()) {
        const ClipRect& top = clips_.back();
        // Inside a clip of (0, 0, 100, 50), pushing (80, 20, 40, 60) leaves (80, 20, 20, 30).
        // Rectangles that do not meet give a width or height of 0, not a negative one.
        const int64_t x1 = std::max(r.x, top.x), y1 = std::max(r.y, top.y);
        const int64_t x2 = std::min(r.x + r.w, top.x + top.w), y2 = std::min(r.y + r.h, top.y + top.h);
        r = ClipRect{x1, y1, std::max<int64_t>(0, x2 - x1), std::max<int64_t>(0, y2 - y1)};
    }
    clips_.push_back(r);
}

void StubBackend::pop_clip()
{
    record(DrawCall::kPopClip);
    pop('c');
    // the device clip stays
    if (clips_.size() > (device_clip_ ? 1u : 0u))
        clips_.pop_back();
}

bool StubBackend::is_clipped(int x, int y, int w, int h)
{
    // With neither a device clip nor a pushed one, there is nothing to be outside of.
    if (clips_.empty())
        return false;
    const ClipRect& c = clips_.back();
    // Right and bottom edges are exclusive, so touching is not overlapping: with a clip from 0 to
    // 100, a box starting at x 100 or ending at x 0 is clipped. Paint masks do not count here, as
    // they leave this stack alone.
    return int64_t(x) + w <= c.x || int64_t(y) + h <= c.y || x >= c.x + c.w || y >= c.y + c.h;
}

bool StubBackend::clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch)
{
    // The outputs are set first, so without a clip the caller gets its own box back along with
    // false.
    cx = x;
    cy = y;
    cw = w;
    ch = h;
    if (clips_.empty())
        return false;
    const ClipRect& c = clips_.back();
    const int64_t x1 = std::max<int64_t>(x, c.x), y1 = std::max<int64_t>(y, c.y);
    const int64_t x2 = std::min<int64_t>(int64_t(x) + w, c.x + c.w),
                  y2 = std::min<int64_t>(int64_t(y) + h, c.y + c.h);
    cx = static_cast<int>(x1);
    cy = static_cast<int>(y1);
    cw = static_cast<int>(std::max<int64_t>(0, x2 - x1));
    ch = static_cast<int>(std::max<int64_t>(0, y2 - y1));
    // True means the box was cut: under a clip of (0, 0, 100, 50), (90, 10, 30, 20) becomes (90,
    // 10, 10, 20).
    return cx != x || cy != y || cw != w || ch != h;
}

void StubBackend::draw_line(int x1, int y1, int x2, int y2)
{
    record(DrawCall::kLine, x1, y1, x2, y2).color = color_;
}

void StubBackend::draw_text(const char* text, int x, int y)
{
    draw_text(text, static_cast<int>(std::strlen(text)), x, y);
}

void StubBackend::draw_text(const char* text, int length, int x, int y)
{
    // The advance must be the same size / 2 that text_width uses, or the picture's boxes would not
    // fill the measured width. Integer division makes it 7 at size 15.
    DrawCall& call = record(DrawCall::kText, x, y, font_size_ / 2, font_size_);
    // The text is copied because the log outlives the caller's buffer; a negative length records
    // an empty text.
    call.text.assign(text, static_cast<size_t>(std::max(length, 0)));
    call.color = font_color_;
}

void StubBackend::fill_rect(int x, int y, int w, int h)
{
    record(DrawCall::kFillRect, x, y, w, h).color = color_;
}

// The colour applies to this call alone; color_ keeps its value for later plain fills.
void StubBackend::fill_rect(int x, int y, int w, int h, uint32_t color)
{
    DrawCall& call = record(DrawCall::kFillRect, x, y, w, h);
    call.color = color;
    call.given_color = true;
}

void StubBackend::push_paint_mask(const RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom,
                                  uint32_t left, bool mask_inside)
{
    DrawCall& call = record(DrawCall::kPushPaintMask);
    push('m');
    // The log keeps its own copy, since the picture is painted later, when the caller's box may be
    // gone.
    call.box = std::make_shared<RoundedBox>(box);
    // The order top, right, bottom, left matters: the picture draws segments(i) of the box with
    // colors[i].
    call.colors[0] = top;
    call.colors[1] = right;
    call.colors[2] = bottom;
    call.colors[3] = left;
    call.inside = mask_inside;
}

void StubBackend::pop_paint_mask()
{
    record(DrawCall::kPopPaintMask);
    pop('m');
}

int StubBackend::text_width(const char* text)
{
    return text_width(text, static_cast<int>(std::strlen(text)));
}

int StubBackend::text_width(const char* text, int length)
{
    return codePoints(text, length) * (font_size_ / 2);
}

int StubBackend::font_height()
{
    return font_size_;
}

int StubBackend::font_descent()
{
    // Taken as the rest after the rounded-down ascent, so both add up to the size: at 12 the
    // ascent is 9 and the descent 3.
    return font_size_ - font_size_ * 4 / 5;
}

void StubBackend::text_extents(const char* text, int& dx, int& dy, int& w, int& h)
{
    text_extents(text, static_cast<int>(std::strlen(text)), dx, dy, w, h);
}

void StubBackend::text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h)
{
    dx = 0;
    // The box starts one ascent above the baseline, hence the minus: at size 12, dy is -9 and h is
    // 12.
    dy = -(font_size_ * 4 / 5);
    w = text_width(text, length);
    h = font_size_;
}

HtmlCore::Input* StubBackend::create_input(Block*, int kind, const InheritedStyle&,
                                           const Attributes& attributes, DeclarationTable)
{
    if (decline_inputs)
        return nullptr;
    auto* input = new StubInput(kind);
    input->log = log_;
    input->geometry = geometry_;
    // A missing attribute reads as an empty string, so the setters below are called in either
    // case.
    auto find = [&attributes](const char* key) {
        auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    };
    input->set_name(find("name"));
    input->set_value(find("value"));
    input->set_action(find("action"));
    return input;
}

void StubBackend::delete_input(Input* input)
{
    delete input;
}

void StubBackend::set_hidden_value(const std::string& name, const std::string& value)
{
    // Appended in order of arrival, so a repeated name keeps each of its values.
    hidden_values.push_back(name + "=" + value);
}

} // namespace qorhtml
