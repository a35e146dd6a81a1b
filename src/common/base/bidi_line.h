#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorhtml {

// One paragraph of text prepared for display in mixed left-to-right and right-to-left scripts:
// embedding levels resolved, mirrored brackets and Arabic presentation forms shaped, directional
// controls removed; answers the visual order of the paragraph or of any line of it.
class BidiLine {
public:
    // How the levels are found: kAuto takes the shortcut for plain left-to-right text (see plain()),
    // kFull always asks FriBidi.
    enum class Resolution { kAuto, kFull };

    // `text` in logical order; `rtl` chooses a right-to-left paragraph.
    BidiLine(const std::u32string& text, bool rtl, Resolution resolution = Resolution::kAuto);
    BidiLine(const BidiLine&) = delete;
    BidiLine& operator=(const BidiLine&) = delete;

    // The whole paragraph in visual order.
    std::u32string visual();
    // `length` characters from `start` in visual order, and for each visual position the logical
    // index (from the paragraph start) of the character shown there.
    void visual_range(std::u32string& out, std::vector<int>& map, int start, int length);
    // The logical index of a visual position of the whole paragraph.
    int logical_index(int visual_position);
    // The visual position of a logical index; `rtl` is set when that character runs right to left.
    int visual_index(int logical, bool& rtl);

    int size() const { return static_cast<int>(text.size()); }
    // True when the paragraph was plain left-to-right text and its levels, shaping and line orders
    // were known without FriBidi: a left-to-right paragraph of scripts, digits, punctuation and
    // symbols that FriBidi leaves at level 0 and unshaped, with no character it removes.
    bool plain() const { return plain_; }

    std::u32string text;         // shaped, controls removed, logical order
    std::u32string visual_text;  // the range last reordered, visual order
    uint32_t base_direction;     // FriBidi's paragraph type, LTR or RTL
    uint32_t resolved_direction; // the paragraph direction FriBidi resolved
    std::vector<uint32_t> types; // bidi character types
    std::vector<signed char> levels;
    int max_level = 0;           // highest level + 1; 0 when the resolution failed
    std::vector<int> visual_map; // logical index at each visual position of the last range
    bool whole_line = false;     // visual_map and visual_text hold the whole paragraph
    std::vector<int> index_map;  // index of each kept character in the text given

private:
    bool plain_ = false;

    // Reorders the logical range [start, start + length) in place into visual_text and visual_map.
    void reorder(int start, int length);
};

} // namespace qorhtml
