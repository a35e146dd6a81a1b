#include "barcode/ean_upc.h"

#include "barcode/module_writer.h"
#include "common/image/mono_bitmap.h"

namespace qorhtml {

namespace {

// The L (odd parity) pattern of each digit; R is its complement and G the
// mirror image of R.
const unsigned char kLPatterns[10] = {
    0b0001101, 0b0011001, 0b0010011, 0b0111101, 0b0100011,
    0b0110001, 0b0101111, 0b0111011, 0b0110111, 0b0001011,
};

// EAN-13: the parity of digits two to seven chosen by the first digit, first
// digit in bit 5, 1 for G.
const unsigned char kEan13Parity[10] = {
    0b000000, 0b001011, 0b001101, 0b001110, 0b010011, 0b011001, 0b011100, 0b010101, 0b010110, 0b011010,
};

// UPC-E, number system 0: the parity of the six digits chosen by the check
// digit, first digit in bit 5, 1 for G (even); number system 1 is the complement.
const unsigned char kUpceParity[10] = {
    0b111000, 0b110100, 0b110010, 0b110001, 0b101100, 0b100110, 0b100011, 0b101010, 0b101001, 0b100101,
};

enum class Set { L, G, R };

unsigned digitPattern(char digit, Set set)
{
    const unsigned l = kLPatterns[digit - '0'];
    if (set == Set::L)
        return l;
    const unsigned r = ~l & 0x7f;
    if (set == Set::R)
        return r;
    unsigned g = 0;
    for (int i = 0; i < 7; ++i)
        g |= ((r >> i) & 1) << (6 - i);
    return g;
}

// Exactly `length` digits; never reads past the terminating NUL.
bool isDigits(const char* data, int length)
{
    for (int i = 0; i < length; ++i)
        if (data[i] < '0' || data[i] > '9')
            return false;
    return data[length] == '\0';
}

// Start guard, the left digits with their sets, centre guard, right digits with R, end guard.
void drawEan(MonoBitmap& bitmap, const char* left, const char* right, int half, unsigned parity)
{
    bitmap.create(3 + 7 * half + 5 + 7 * half + 3, 1);
    ModuleWriter writer(bitmap);
    writer.pattern(0b101, 3);
    for (int i = 0; i < half; ++i)
        writer.pattern(digitPattern(left[i], (parity >> (half - 1 - i)) & 1 ? Set::G : Set::L), 7);
    writer.pattern(0b01010, 5);
    for (int i = 0; i < half; ++i)
        writer.pattern(digitPattern(right[i], Set::R), 7);
    writer.pattern(0b101, 3);
}

} // namespace

bool encode_ean13(MonoBitmap& bitmap, const char* data)
{
    if (!isDigits(data, 13))
        return false;
    drawEan(bitmap, data + 1, data + 7, 6, kEan13Parity[data[0] - '0']);
    return true;
}

bool encode_ean8(MonoBitmap& bitmap, const char* data)
{
    if (!isDigits(data, 8))
        return false;
    drawEan(bitmap, data, data + 4, 4, 0);
    return true;
}

bool encode_upca(MonoBitmap& bitmap, const char* data)
{
    if (!isDigits(data, 12))
        return false;
    drawEan(bitmap, data, data + 6, 6, 0);
    return true;
}

bool encode_upce(MonoBitmap& bitmap, const char* data)
{
    if (!isDigits(data, 8) || (data[0] != '0' && data[0] != '1'))
        return false;
    unsigned parity = kUpceParity[data[7] - '0'];
    if (data[0] == '1')
        parity ^= 0b111111;
    bitmap.create(51, 1);
    ModuleWriter writer(bitmap);
    writer.pattern(0b101, 3);
    for (int i = 0; i < 6; ++i)
        writer.pattern(digitPattern(data[1 + i], (parity >> (5 - i)) & 1 ? Set::G : Set::L), 7);
    writer.pattern(0b010101, 6);
    return true;
}

} // namespace qorhtml
