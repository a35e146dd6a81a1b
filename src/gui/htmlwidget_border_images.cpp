// Border images on screen: the border-image values of a box and state, the nine pieces cut once
// per distinct set of values and load (cached under image_cache_key), and their drawing.
#include "gui/htmlwidget_border_images.h"

#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/css/css.h"
#include "common/css/image_values.h"
#include "common/engine/block.h"
#include "common/fs/path.h"
#include "common/geometry/css_box.h"
#include "common/geometry/image_tiles.h"
#include "gui/images/image_loader.h"
#include "gui/images/picture_pixels.h"
#include "gui/widgets/clip_stack.h"

#include <FL/Fl_Image.H>

#include <string>
#include <vector>

namespace qorgui {

namespace {

constexpr const char* kLogSource = "../src/gui/htmlwidget";
constexpr const char kDataImage[] = "data:image/";

bool usable(const boost::shared_ptr<Fl_RGB_Image>& piece)
{
    return piece && piece->w() > 0 && piece->h() > 0;
}

// The clip the drawing can reach along one axis: the clip in force, else the toolkit's range.
void reach(bool horizontal, int64_t& low, int64_t& high)
{
    ClipRect clip;
    if (!clip_in_force(clip))
        clip = ClipRect{-32768, -32768, 65535, 65535};
    low = horizontal ? clip.x : clip.y;
    high = low + (horizontal ? clip.w : clip.h);
}

} // namespace

boost::shared_ptr<HtmlWidget::BorderImage> HtmlWidget::create_border_image(Block* block,
                                                                           DeclarationTable table, int state)
{
    if (!table || state < 0 || state >= qorhtml::CSS::kStateCount)
        return boost::shared_ptr<BorderImage>();
    const char* const* row = table[state];
    const char* source = row[qorhtml::CSS::BORDER_IMAGE_SOURCE];
    const char* slice = row[qorhtml::CSS::BORDER_IMAGE_SLICE];
    const char* width = row[qorhtml::CSS::BORDER_IMAGE_WIDTH];
    const char* outset = row[qorhtml::CSS::BORDER_IMAGE_OUTSET];
    const char* repeat = row[qorhtml::CSS::BORDER_IMAGE_REPEAT];
    if (!source || !*source || !slice || !*slice)
        return boost::shared_ptr<BorderImage>();
    const std::optional<std::string> ref = qorhtml::url_reference(source);
    if (!ref)
        return boost::shared_ptr<BorderImage>();
    std::vector<std::string> words;
    qorhtml::splitWords(words, slice);
    if (words.empty())
        return boost::shared_ptr<BorderImage>();

    // equal values share one object, made for the first box that asked
    const std::string key =
        image_cache_key(qorhtml::border_image_key_text(words, *ref, base_dir, width, outset, repeat));
    const auto found = border_image_cache.find(key);
    if (found != border_image_cache.end())
        return found->second;

    const std::string restricted = get_property(dialog_property::kRestrictedDirectory);
    if (!restricted.empty() && ref->compare(0, sizeof(kDataImage) - 1, kDataImage) != 0) {
        const std::string joined = qorhtml::joinPath(base_dir, *ref);
        // whole path components, as resolve_path compares them: "/apps/a-other" is not in "/apps/a"
        if (!qorhtml::isWithinDirectory(joined, restricted)) {
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "No permission to load image %s\n",
                            joined.c_str());
            return boost::shared_ptr<BorderImage>();
        }
    }
    const boost::shared_ptr<Fl_Image> picture = load_image(resolve_path(*ref));
    if (!picture)
        return boost::shared_ptr<BorderImage>();

    boost::shared_ptr<HtmlBorderImage> image(new HtmlBorderImage(block));
    qorhtml::CSSValue slices[4];
    qorhtml::parse_border_sides(slice, 1, slices);
    qorhtml::parse_border_sides(width, 3, image->widths);
    qorhtml::parse_border_sides(outset, 3, image->outsets);
    qorhtml::parse_border_repeat(repeat, image->repeat_h, image->repeat_v);
    // A one-bit picture becomes RGB in memory, ink black on white as it draws: no off-screen
    // buffer, which would need a shown window while the document is built.
    if (const std::unique_ptr<Fl_RGB_Image> pixels = rgb_pixels(*picture)) {
        const std::array<qorhtml::PieceRect, 9> cuts =
            qorhtml::border_image_pieces(slices, pixels->w(), pixels->h());
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            const qorhtml::PieceRect& r = cuts[i];
            // a piece of no width or height is not cut: nothing would divide by its size
            if (r.cut && r.w > 0 && r.h > 0)
                image->pieces[i].reset(
                    scaled_window(*pixels, pixels->w(), pixels->h(), r.x, r.y, int(r.w), int(r.h)).release());
        }
    }
    border_image_cache[key] = image;
    return image;
}

void HtmlWidget::HtmlBorderImage::draw(int x, int y, int w, int h)
{
    const qorhtml::BorderImageFrame f = qorhtml::border_image_frame(
        widths, outsets, box && box->box ? box->box->border_widths : nullptr, x, y, w, h);

    // the top and bottom edges, then the left and right ones
    const struct {
        int piece;
        bool horizontal;
        int cell; // the row of a horizontal edge, the column of a vertical one
    } edges[4] = {{kTop, true, 0}, {kBottom, true, 2}, {kLeft, false, 0}, {kRight, false, 2}};
    for (const auto& e : edges) {
        const int64_t length = e.horizontal ? f.column_w[1] : f.row_h[1];
        const int64_t thickness = e.horizontal ? f.row_h[e.cell] : f.column_w[e.cell];
        const boost::shared_ptr<Fl_RGB_Image>& piece = pieces[std::size_t(e.piece)];
        if (length <= 0 || thickness <= 0 || !usable(piece))
            continue;
        const int64_t start = e.horizontal ? f.column_x[1] : f.row_y[1];
        const int64_t across = e.horizontal ? f.row_y[e.cell] : f.column_x[e.cell];
        auto put = [&](int64_t at, int64_t size) {
            if (e.horizontal)
                draw_scaled_part(*piece, at, across, size, thickness);
            else
                draw_scaled_part(*piece, across, at, thickness, size);
        };
        const int repeat = e.horizontal ? repeat_h : repeat_v;
        if (repeat == 0) {
            put(start, length);
            continue;
        }
        const qorhtml::EdgeTiles tiles = e.horizontal
                                             ? qorhtml::edge_tiles(length, thickness, piece->w(), piece->h())
                                             : qorhtml::edge_tiles(length, thickness, piece->h(), piece->w());
        int64_t low, high, first, last;
        reach(e.horizontal, low, high);
        qorhtml::visible_tiles(start, tiles, low, high, first, last);
        for (int64_t k = first; k <= last; ++k)
            put(start + int64_t(double(k) * tiles.step), tiles.size);
    }
    // the corners, each scaled to its cell; the centre piece is never drawn
    const struct {
        int piece, column, row;
    } corners[4] = {{kTopLeft, 0, 0}, {kTopRight, 2, 0}, {kBottomRight, 2, 2}, {kBottomLeft, 0, 2}};
    for (const auto& c : corners) {
        const boost::shared_ptr<Fl_RGB_Image>& piece = pieces[std::size_t(c.piece)];
        if (f.column_w[c.column] > 0 && f.row_h[c.row] > 0 && usable(piece))
            draw_scaled_part(*piece, f.column_x[c.column], f.row_y[c.row], f.column_w[c.column],
                             f.row_h[c.row]);
    }
}

} // namespace qorgui
