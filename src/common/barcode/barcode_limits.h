#pragma once

namespace qorhtml {

// The largest side, in pixels, of a barcode picture and of a symbol in modules:
// a requested size above it, or an encoder's symbol wider or higher, is refused
// before anything of that size is allocated.
constexpr int kMaxBarcodeSide = 8192;

} // namespace qorhtml
