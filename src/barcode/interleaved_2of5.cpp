#include "barcode/interleaved_2of5.h"

#include "barcode/barcode_limits.h"
#include "barcode/module_writer.h"
#include "common/image/mono_bitmap.h"

#include <string>

namespace qorhtml {

namespace {

// Wide (1) and narrow (0) elements of each digit, first element in bit 4.
const unsigned char kDigitPatterns[10] = {
    0b00110, 0b10001, 0b01001, 0b11000, 0b00101, 0b10100, 0b01100, 0b00011, 0b10010, 0b01010,
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool encode_interleaved_2of5(MonoBitmap& bitmap, const char* data)
{
    // the patterns cover digits only: any other byte fails as in the EAN types;
    // counting stops once the symbol would be too wide whatever follows
    int count = 0;
    for (const char* p = data; *p; ++p, ++count)
        if (!isDigit(*p) || count >= kMaxBarcodeSide)
            return false;
    std::string digits = count % 2 ? "0" : "";
    digits += data;
    const int width = 9 * static_cast<int>(digits.size()) + 9;
    if (width > kMaxBarcodeSide)
        return false;
    bitmap.create(width, 1);
    ModuleWriter writer(bitmap);
    writer.elements("1111", true);
    char widths[11] = {};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const unsigned bars = kDigitPatterns[digits[i] - '0'];
        const unsigned spaces = kDigitPatterns[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            widths[2 * k] = (bars >> (4 - k)) & 1 ? '3' : '1';
            widths[2 * k + 1] = (spaces >> (4 - k)) & 1 ? '3' : '1';
        }
        writer.elements(widths, true);
    }
    writer.elements("311", true);
    return true;
}

} // namespace qorhtml
