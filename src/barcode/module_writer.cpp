/*
 * Both methods draw dark modules into row 0 at one shared running position, so calls append in
 * order and a light module only advances that position.
 */
#include "barcode/module_writer.h"

#include "common/image/mono_bitmap.h"

namespace qorhtml {

void ModuleWriter::pattern(unsigned pattern, int count)
{
    for (int i = count - 1; i >= 0; --i, ++position_)
        if ((pattern >> i) & 1)
            bitmap_.setPixel(position_, 0, 1);
}

void ModuleWriter::elements(const char* widths, bool bar)
{
    for (; *widths; ++widths, bar = !bar) {
        const int n = *widths - '0';
        // A bar that would pass the right edge is left out whole, while the position still
        // advances.
        if (bar && position_ + n <= bitmap_.width)
            MonoBitmap::setBits(bitmap_.row(0), position_, n);
        position_ += n;
    }
}

} // namespace qorhtml
