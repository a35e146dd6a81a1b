#include "gui/images/pbm_image.h"

#include "common/image/mono_bitmap.h"
#include "common/image/netpbm_reader.h"
#include "gui/images/pam_image.h"

#include <FL/fl_draw.H>

#include <climits>
#include <memory>
#include <new>

namespace qorgui {

namespace {

constexpr Fl_Color kPaper = 255; // white in FLTK's colour map
constexpr Fl_Color kInk = 56;    // black

std::size_t rowBytes(int width)
{
    return (std::size_t(width) + 7) / 8;
}

} // namespace

PBM_Image::PBM_Image(const char* filename) : Fl_Bitmap(static_cast<const uchar*>(nullptr), 0, 0)
{
    if (const std::unique_ptr<qorhtml::PAM_IO> in = pam_source(filename))
        read(*in);
}

PBM_Image::PBM_Image(const unsigned char* data, int size)
    : Fl_Bitmap(static_cast<const uchar*>(nullptr), 0, 0)
{
    if (const std::unique_ptr<qorhtml::PAM_IO> in = pam_source(data, size))
        read(*in);
}

PBM_Image::PBM_Image(qorhtml::PAM_IO& in) : Fl_Bitmap(static_cast<const uchar*>(nullptr), 0, 0)
{
    read(in);
}

PBM_Image::PBM_Image(std::vector<unsigned char>&& rows, int width, int height)
    : Fl_Bitmap(static_cast<const uchar*>(nullptr), 0, 0)
{
    adopt(std::move(rows), width, height);
}

void PBM_Image::read(qorhtml::PAM_IO& in)
{
    try {
        qorhtml::MonoBitmap bitmap;
        if (qorhtml::readPBM(bitmap, in))
            adopt(qorhtml::lsbFirstRows(bitmap), bitmap.width, bitmap.height);
    } catch (const std::bad_alloc&) {
        // no room for the rows: the image stays empty
    }
}

void PBM_Image::adopt(std::vector<unsigned char>&& rows, int width, int height)
{
    if (width <= 0 || height <= 0 || rows.size() != rowBytes(width) * std::size_t(height))
        return;
    rows_ = std::move(rows);
    // the vector owns the rows and goes with this object: the base must not free them
    alloc_array = 0;
    array = rows_.data();
    w(width);
    h(height);
}

void PBM_Image::draw(int X, int Y, int W, int H, int cx, int cy)
{
    fl_rectf(X, Y, W, H, kPaper);
    fl_color(kInk);
    Fl_Bitmap::draw(X, Y, W, H, cx, cy);
}

Fl_Image* PBM_Image::copy(int W, int H)
{
    // the toolkit sizes the scaled rows in int
    if (W <= 0 || H <= 0 || !array || rowBytes(W) * std::size_t(H) > std::size_t(INT_MAX))
        return nullptr;
    try {
        // the toolkit scales the bits; its plain bitmap would draw in whatever colour is current
        const std::unique_ptr<Fl_Image> plain(Fl_Bitmap::copy(W, H));
        const auto* scaled = dynamic_cast<const Fl_Bitmap*>(plain.get());
        if (!scaled || !scaled->array || scaled->w() != W || scaled->h() != H)
            return nullptr;
        const std::size_t bytes = rowBytes(W) * std::size_t(H);
        std::vector<unsigned char> rows(scaled->array, scaled->array + bytes);
        return new PBM_Image(std::move(rows), W, H);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace qorgui
