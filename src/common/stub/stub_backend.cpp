#include "common/stub/stub_backend.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace qorhtml {

namespace {

struct Counters {
    std::atomic<int> images{0}, bg_images{0}, border_images{0}, inputs{0}, scroll_areas{0}, videos{0},
        audios{0};
};

Counters& counters()
{
    static Counters c;
    return c;
}

class StubImage : public HtmlCore::Image {
public:
    StubImage(int w, int h) : w_(w), h_(h) { ++counters().images; }
    ~StubImage() override { --counters().images; }
    void set_size(int, int, int, int, float) override {}
    void attach(int, int) override {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void draw() override {}

private:
    int w_, h_;
};

class StubBGImage : public HtmlCore::BGImage {
public:
    StubBGImage() { ++counters().bg_images; }
    ~StubBGImage() override { --counters().bg_images; }
    void draw(int, int, int, int) override {}
    int image_width() const override { return 16; }
    int image_height() const override { return 16; }
};

class StubBorderImage : public HtmlCore::BorderImage {
public:
    StubBorderImage() { ++counters().border_images; }
    ~StubBorderImage() override { --counters().border_images; }
    void draw(int, int, int, int) override {}
};

class StubVideo : public HtmlCore::Video {
public:
    StubVideo() { ++counters().videos; }
    ~StubVideo() override { --counters().videos; }
    void set_geometry(int, int, int, int, float) override {}
    void start() override {}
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
    auto digit = [&name](size_t i) {
        return i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]));
    };
    for (size_t x = name.find('x'); x != std::string::npos; x = name.find('x', x + 1)) {
        size_t begin = x;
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

void StubBackend::StubInput::set_geometry(int, int, int, int, float) {}

void StubBackend::StubInput::add_option(const std::string& label, const std::string& value,
                                        const std::string& action)
{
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

StubBackend::StubBackend(int width, int height) : HtmlCore(width, height) {}

StubBackend::~StubBackend()
{
    // the tree's objects go back through this back end while it still exists
    if (clears_on_destruction)
        release_backend_objects();
}

boost::shared_ptr<HtmlCore::Image> StubBackend::create_image(Block*, const std::string& src)
{
    int w = 0, h = 0;
    if (!sizeFromName(src, w, h))
        return boost::shared_ptr<Image>();
    return boost::shared_ptr<Image>(new StubImage(w, h));
}

boost::shared_ptr<HtmlCore::BGImage> StubBackend::create_bg_image(const std::string& value)
{
    bg_image_values.push_back(value);
    if (value.compare(0, 4, "url(") != 0 && value.find("gradient(") == std::string::npos)
        return boost::shared_ptr<BGImage>();
    return boost::shared_ptr<BGImage>(new StubBGImage());
}

boost::shared_ptr<HtmlCore::BorderImage> StubBackend::create_border_image(Block*, DeclarationTable table,
                                                                          int state)
{
    const char* source = table[state][CSS::BORDER_IMAGE_SOURCE];
    if (!source || std::strncmp(source, "url(", 4) != 0)
        return boost::shared_ptr<BorderImage>();
    return boost::shared_ptr<BorderImage>(new StubBorderImage());
}

HtmlCore::Video* StubBackend::create_video(const std::string&, const Attributes&)
{
    return new StubVideo();
}

void StubBackend::delete_video(Video* video)
{
    delete video;
}

HtmlCore::Audio* StubBackend::create_audio(const std::string& src, const Attributes&)
{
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
    auto* area = new StubScrollArea();
    area->mode = mode;
    return area;
}

void StubBackend::delete_scroll_area(ScrollArea* area)
{
    delete area;
}

bool StubBackend::clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch)
{
    cx = x;
    cy = y;
    cw = w;
    ch = h;
    return false;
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
    return font_size_ - font_size_ * 4 / 5;
}

void StubBackend::text_extents(const char* text, int& dx, int& dy, int& w, int& h)
{
    text_extents(text, static_cast<int>(std::strlen(text)), dx, dy, w, h);
}

void StubBackend::text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h)
{
    dx = 0;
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
    hidden_values.push_back(name + "=" + value);
}

} // namespace qorhtml
