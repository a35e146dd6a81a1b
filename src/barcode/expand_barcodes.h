#pragma once

#include <string>

namespace qorhtml {

// Replaces every "<?barcode type data width height?>" instruction in `html` by an
// <img> element whose source is a data URL of the symbol scaled towards the
// requested size: a PNG when `png` is set, a binary PBM otherwise. Invalid
// instructions (wrong field count, unknown type, data the encoder refuses, a size
// of 0 or less or above kMaxBarcodeSide) are removed. False when a "<?barcode"
// has no "?>" after it; that instruction and the text after it stay unchanged.
bool expand_barcodes(std::string& html, bool png);

} // namespace qorhtml
