#pragma once

namespace qorhtml {

// Extent of a measured piece of text or of a line.
struct LineMetrics {
    int left = 0;        // ink left of the pen origin
    int width = 0;       // advance width
    int right = 0;       // ink beyond the advance
    int ascent = 0;      // line height above the baseline
    int descent = 0;     // line height below the baseline
    int font_ascent = 0; // glyph height above the baseline

    // Appends `other` to the right of this piece.
    void merge(const LineMetrics& other);
};

} // namespace qorhtml
