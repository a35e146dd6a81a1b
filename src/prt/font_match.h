#pragma once

#include "prt/font_face.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qorprt {

// Similarity of two family names: the largest int when they are equal, otherwise the sum over
// every pair of white-space separated words (one of each name) of their common prefix length.
int font_name_similarity(const std::string& a, const std::string& b);

// Distance between a requested and a face style word: width rank steps, 10 per weight rank step,
// 100 for an italic mismatch.
int font_style_distance(unsigned requested, unsigned face);

// The generic names and the installed families they stand for, in matching order.
const std::vector<FontAlias>& font_aliases();

// Position in `faces` (sorted by family, then style) of the face for a request of `family`
// (any case) and `style`: the most similar family, through at most one alias, then the nearest
// style; nothing when the list is empty.
std::optional<std::size_t> match_font(const std::vector<FontFace>& faces,
                                      const std::vector<FontAlias>& aliases, const std::string& family,
                                      unsigned style);

} // namespace qorprt
