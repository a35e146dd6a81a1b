#pragma once

#include <string>

namespace qortest {

// The 12-byte header of an IPC frame: type, length field (payload bytes + 4) and id, each a
// big-endian 32-bit number. Any length field may be written, a wrong one included.
std::string frameHeader(unsigned type, int lengthField, int id);
// A whole frame: the header with the right length field, then the payload.
std::string frame(unsigned type, int id, const std::string& payload);

} // namespace qortest
