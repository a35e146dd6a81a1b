#pragma once

namespace qorhtml {

// The largest side, in pixels, of a barcode picture and of a symbol in modules:
// a requested size above it, or an encoder's symbol wider or higher, is refused
// before anything of that size is allocated.
constexpr int kMaxBarcodeSide = 8192;

// The pixels all barcode pictures of one page may hold together (four pictures of the largest
// side): the instructions of a page come from outside, and each picture is kept whole in memory
// and again as base64 text, so a page of many large requests would otherwise grow without bound.
// An instruction past the budget is dropped like an invalid one.
constexpr long long kMaxBarcodePagePixels = 4LL * kMaxBarcodeSide * kMaxBarcodeSide;

} // namespace qorhtml
