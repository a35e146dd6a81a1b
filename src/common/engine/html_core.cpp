#include "common/engine/html_core.h"

#include "common/base/log.h"
#include "common/csscache.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <cstdlib>

namespace qorhtml {

namespace {

HtmlCore::InheritedStyle rootStyle()
{
    return HtmlCore::InheritedStyle(HtmlCore::FontStyle("times", 12, 0, 255));
}

// Device pixels per CSS pixel from ZOOM: 1 when unset, at least 0.1 (text that is no number gives 0.1).
float zoomFromEnvironment()
{
    const char* text = std::getenv("ZOOM");
    if (!text)
        return 1.0f;
    double value = std::atof(text);
    if (std::isnan(value) || value < 0.1)
        return 0.1f;
    return static_cast<float>(value);
}

}  // namespace

HtmlCore::HtmlCore(int width, int height)
    : root(this, nullptr, Block::ROOT, std::string(), rootStyle(), Attributes()),
      width(width),
      height(height),
      css(boost::make_shared<CSS>()),
      zoom(zoomFromEnvironment())
{
    root.display = 2;
    base_css_ = css;
}

HtmlCore::~HtmlCore()
{
    // A back end should have emptied the tree in its own destructor; whatever is left is released
    // here without calling its operations, which no longer exist.
    backend_gone_ = true;
    root.clear();
    named_blocks.clear();
}

void HtmlCore::clear()
{
    root.clear();
    root.display = 2;
    z_levels.clear();
    named_blocks.clear();
}

void HtmlCore::load_css_file(const std::string& path)
{
    if (path.empty())
        return;
    boost::shared_ptr<CSS> sheet = load_css_cached(path);
    if (!sheet) {
        dbgLog("src/common/engine/html_core", __LINE__, kLogError, "cannot find or load CSS file %s\n", path.c_str());
        sheet = boost::make_shared<CSS>();
    }
    css = sheet;
    base_css_ = sheet;
}

void HtmlCore::build_style_sheet(const std::string& text, const std::string& name)
{
    // outside a load, rules go onto the base rather than onto the last document's head style
    const boost::shared_ptr<CSS>& current = !in_load_ && css && css == loaded_css_ ? base_css_ : css;
    boost::shared_ptr<CSS> sheet;
    if (current) {
        // the old sheet is never changed: the file cache or another engine may hold it
        sheet = boost::make_shared<CSS>();
        sheet->base_dir = current->base_dir;
        sheet->rules = current->rules;
        CSS added(text, name);
        sheet->rules.insert(sheet->rules.end(), added.rules.begin(), added.rules.end());
    } else {
        sheet = boost::make_shared<CSS>(text, name);
    }
    css = sheet;
    // outside a load the rules become part of the base every document starts from
    if (!in_load_)
        base_css_ = css;
}

void HtmlCore::collect_z(Block* block)
{
    z_levels.insert(block->z_level);
    for (auto& child : block->children)
        collect_z(child.get());
}

HtmlCore::Audio* HtmlCore::create_audio(const std::string&, const Attributes&)
{
    return nullptr;
}

void HtmlCore::delete_audio(Audio*) {}

void HtmlCore::get_origin(int& x, int& y)
{
    x = 0;
    y = 0;
}

bool HtmlCore::is_clipped(int, int, int, int)
{
    return false;
}

int HtmlCore::form_feed()
{
    return 0;
}

bool HtmlCore::query_flag() const
{
    return false;
}

bool HtmlCore::video_available() const
{
    return false;
}

bool HtmlCore::audio_available() const
{
    return false;
}

void HtmlCore::set_hidden_value(const std::string&, const std::string&) {}

void HtmlCore::draw(int x, int y)
{
    place_block(&root, x, y);
    for (int z : z_levels) {
        current_z = z;
        draw_block(&root);
    }
}

// Nested interfaces

bool HtmlCore::Input::take_focus()
{
    return false;
}

void HtmlCore::Input::select_option(int) {}

void HtmlCore::ScrollArea::set_mode(int) {}

void HtmlCore::BGImage::set_geometry(int gx, int gy, int gw, int gh, float gzoom)
{
    x = gx;
    y = gy;
    w = gw;
    h = gh;
    zoom = gzoom;
}

bool HtmlCore::BGImage::needs_fill() const
{
    return repeat != 3;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Value of the decimal digits at `p` (saturating), advancing past them.
int readDigits(const char*& p)
{
    long long value = 0;
    while (isDigit(*p)) {
        if (value < 1000000000LL)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int>(std::min(value, 2147483647LL));
}

}  // namespace

void HtmlCore::BGImage::set_size(const char* text)
{
    size_mode = size_w = size_h = 0;
    if (!text || !*text)
        return;
    std::string value(text);
    if (value == "contain") {
        size_mode = 1;
        return;
    }
    if (value == "cover") {
        size_mode = 2;
        return;
    }
    const char* p = text;
    if (isDigit(*p)) {
        size_w = readDigits(p);
        if (*p == '%')
            size_w = -size_w;
    }
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\f' && *p != '\v')
        ++p;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    if (isDigit(*p)) {
        size_h = readDigits(p);
        if (*p == '%')
            size_h = -size_h;
    }
}

}  // namespace qorhtml
