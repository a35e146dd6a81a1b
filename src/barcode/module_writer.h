#pragma once

namespace qorhtml {

class MonoBitmap;

// Draws a one-row symbol left to right into a bitmap that is already sized and clear.
class ModuleWriter {
public:
    explicit ModuleWriter(MonoBitmap& bitmap) : bitmap_(bitmap) {}

    // Appends the `count` low bits of `pattern`, most significant first; a 1 is a dark module.
    void pattern(unsigned pattern, int count);
    // Appends alternating bars and spaces of the given widths in modules, starting
    // with a bar when `bar` is set; `widths` is a string of digits.
    void elements(const char* widths, bool bar);
    // Modules written so far.
    int position() const { return position_; }

private:
    MonoBitmap& bitmap_;
    int position_ = 0;
};

} // namespace qorhtml
