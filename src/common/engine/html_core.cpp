#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"

#include "common/base/log.h"
#include "common/css/sheet_cache.h"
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
// A value above the largest zoom (infinity among them) would only make every length saturate: it is
// refused with an error and the zoom stays 1.
float zoomFromEnvironment()
{
    const char* text = std::getenv("ZOOM");
    if (!text)
        return 1.0f;
    double value = std::atof(text);
    if (std::isnan(value) || value < 0.1)
        return 0.1f;
    if (value > HtmlCore::kMaxZoom) {
        dbgLog("src/common/engine/html_core", __LINE__, kLogError, "ZOOM %s is above %g: zoom 1 is used\n",
               text, static_cast<double>(HtmlCore::kMaxZoom));
        return 1.0f;
    }
    return static_cast<float>(value);
}

} // namespace

HtmlCore::HtmlCore(int width, int height)
    : work_(new HtmlCorePrivate), root(this, nullptr, Block::ROOT, std::string(), rootStyle(), Attributes()),
      width(width), height(height), css(boost::make_shared<CSS>()), zoom(zoomFromEnvironment())
{
    root.display = 2;
    work_->base_css = css;
}

HtmlCore::~HtmlCore()
{
    // The back end released its objects in its own destructor; its operations no longer exist, and
    // an object still in the tree is reported, never deleted here.
    work_->backend_gone = true;
    root.clear();
    named_blocks.clear();
}

bool HtmlCore::set_zoom(float value)
{
    // also false for NaN and the infinities
    if (!(value >= kMinZoom && value <= kMaxZoom))
        return false;
    zoom = value;
    return true;
}

void HtmlCore::release_backend_objects()
{
    clear();
}

void HtmlCore::children_reordered()
{
    // the walk's child indices hold positions in the children vectors
    work_->note_layout();
}

void HtmlCore::clear()
{
    work_->note_layout();
    root.clear();
    root.display = 2;
    z_levels.clear();
    named_blocks.clear();
}

void HtmlCore::load_css_file(const std::string& path)
{
    if (path.empty())
        return;
    use_css_file_sheet(load_css_cached(path), path);
}

void HtmlCore::load_css_text(const std::string& text, const std::string& path)
{
    use_css_file_sheet(css_file_sheet(text, path), path);
}

void HtmlCore::use_css_file_sheet(boost::shared_ptr<CSS> sheet, const std::string& path)
{
    if (!sheet) {
        dbgLog("src/common/engine/html_core", __LINE__, kLogError, "cannot find or load CSS file %s\n",
               path.c_str());
        sheet = boost::make_shared<CSS>();
    }
    css = sheet;
    work_->base_css = sheet;
}

void HtmlCore::build_style_sheet(const std::string& text, const std::string& name)
{
    // outside a load, rules go onto the base rather than onto the last document's head style
    const boost::shared_ptr<CSS>& current =
        !work_->in_load && css && css == work_->loaded_css ? work_->base_css : css;
    // the old sheet is never changed (the file cache or another engine may hold it); a sheet made
    // from the same base and text before is shared
    boost::shared_ptr<CSS> sheet = cached_style_sheet(current, text, name);
    css = sheet;
    // outside a load the rules become part of the base every document starts from
    if (!work_->in_load)
        work_->base_css = css;
}

void HtmlCore::collect_z(Block* block)
{
    z_levels.insert(block->z_level);
    for (auto& child : block->children)
        collect_z(child.get());
}

} // namespace qorhtml
