#include "barcode/code128.h"

#include "barcode/barcode_limits.h"
#include "barcode/module_writer.h"
#include "common/image/mono_bitmap.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace qorhtml {

namespace {

// Bar patterns of the values 0-105 (11 modules, first module in bit 10) and of the
// stop 106 (13 modules).
const std::uint16_t kPatterns[107] = {
    0x06cc, 0x066c, 0x0666, 0x0498, 0x048c, 0x044c, 0x04c8, 0x04c4, 0x0464, 0x0648, 0x0644, 0x0624,
    0x059c, 0x04dc, 0x04ce, 0x05cc, 0x04ec, 0x04e6, 0x0672, 0x065c, 0x064e, 0x06e4, 0x0674, 0x076e,
    0x074c, 0x072c, 0x0726, 0x0764, 0x0734, 0x0732, 0x06d8, 0x06c6, 0x0636, 0x0518, 0x0458, 0x0446,
    0x0588, 0x0468, 0x0462, 0x0688, 0x0628, 0x0622, 0x05b8, 0x058e, 0x046e, 0x05d8, 0x05c6, 0x0476,
    0x0776, 0x068e, 0x062e, 0x06e8, 0x06e2, 0x06ee, 0x0758, 0x0746, 0x0716, 0x0768, 0x0762, 0x071a,
    0x077a, 0x0642, 0x078a, 0x0530, 0x050c, 0x04b0, 0x0486, 0x042c, 0x0426, 0x0590, 0x0584, 0x04d0,
    0x04c2, 0x0434, 0x0432, 0x0612, 0x0650, 0x07ba, 0x0614, 0x047a, 0x053c, 0x04bc, 0x049e, 0x05e4,
    0x04f4, 0x04f2, 0x07a4, 0x0794, 0x0792, 0x06de, 0x06f6, 0x07b6, 0x0578, 0x051e, 0x045e, 0x05e8,
    0x05e2, 0x07a8, 0x07a2, 0x05de, 0x05ee, 0x075e, 0x07ae, 0x0684, 0x0690, 0x069c, 0x18eb,
};

enum Value {
    kFnc3 = 96,
    kFnc2 = 97,
    kShift = 98,
    kCodeC = 99,
    kCodeB = 100, // FNC4 in set B
    kCodeA = 101, // FNC4 in set A
    kFnc1 = 102,
    kStartA = 103,
    kStartB = 104,
    kStartC = 105,
    kStop = 106,
};

enum class Set { A, B, C };

constexpr unsigned char kFnc1Byte = 128;
constexpr unsigned char kFnc4Byte = 131;

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool inSetA(unsigned char c)
{
    return c <= 95 || c >= kFnc1Byte;
}
bool inSetB(unsigned char c)
{
    return c >= 32;
}

// The value of a byte of set A or B.
int valueOf(unsigned char c, Set set)
{
    switch (c) {
    case 128:
        return kFnc1;
    case 129:
        return kFnc2;
    case 130:
        return kFnc3;
    case kFnc4Byte:
        return set == Set::A ? kCodeA : kCodeB;
    default:
        return c >= 32 ? c - 32 : c + 64;
    }
}

// The run lengths of every position, computed once from the end so that the
// choice of code sets stays linear in the data.
struct Runs {
    std::vector<int> c; // bytes a set C run from here covers
    std::vector<int> a; // bytes of set A before a run worth switching to set C
    std::vector<int> b; // the same for set B
};

Runs computeRuns(const unsigned char* data, int n)
{
    Runs runs;
    runs.c.assign(n + 2, 0);
    runs.a.assign(n + 1, 0);
    runs.b.assign(n + 1, 0);
    for (int i = n - 1; i >= 0; --i) {
        if (data[i] == kFnc1Byte)
            runs.c[i] = 1 + runs.c[i + 1];
        else if (i + 1 < n && isDigit(data[i]) && isDigit(data[i + 1]))
            runs.c[i] = 2 + runs.c[i + 2];
    }
    for (int i = n - 1; i >= 0; --i) {
        // a set A or B run stops before a set C run of at least 4 that does not
        // end the data, or that is at least as long as the one a byte later
        const int r = runs.c[i];
        const bool stop = r >= 4 && (i + 1 + r < n || r >= runs.c[i + 1]);
        runs.a[i] = !stop && inSetA(data[i]) ? 1 + runs.a[i + 1] : 0;
        runs.b[i] = !stop && inSetB(data[i]) ? 1 + runs.b[i + 1] : 0;
    }
    return runs;
}

// Appends `count` bytes from position i in set A or B; returns the next position.
int encodeRun(std::vector<int>& codewords, const unsigned char* data, int i, int count, Set set)
{
    for (int end = i + count; i < end; ++i)
        codewords.push_back(valueOf(data[i], set));
    return i;
}

// Appends the set C run from position i: FNC1 for byte 128, one value per digit pair.
int encodeRunC(std::vector<int>& codewords, const unsigned char* data, int i, int count)
{
    for (int end = i + count; i < end;) {
        if (data[i] == kFnc1Byte) {
            codewords.push_back(kFnc1);
            ++i;
        } else {
            codewords.push_back(10 * (data[i] - '0') + (data[i + 1] - '0'));
            i += 2;
        }
    }
    return i;
}

// In set B a CODE A whose second-next codeword is CODE B becomes SHIFT and that
// CODE B goes (the same with A and B swapped); the scan goes on in the same set.
std::vector<int> applyShifts(std::vector<int> codewords)
{
    const int n = static_cast<int>(codewords.size());
    std::vector<bool> removed(n, false);
    // removed codewords are marked, not erased (erasing would make the pass
    // quadratic); a lookup skips only the few marked ones just ahead of it
    auto next = [&](int p) {
        do
            ++p;
        while (p < n && removed[p]);
        return p;
    };
    Set set = codewords[0] == kStartA ? Set::A : codewords[0] == kStartB ? Set::B : Set::C;
    for (int p = next(0); p < n; p = next(p)) {
        int& cw = codewords[p];
        const int second = next(next(p));
        if (set == Set::B) {
            if (cw == kCodeA && second < n && codewords[second] == kCodeB) {
                cw = kShift;
                removed[second] = true;
            } else if (cw == kCodeA) {
                set = Set::A;
            } else if (cw == kCodeC) {
                set = Set::C;
            }
        } else if (set == Set::A) {
            if (cw == kCodeB && second < n && codewords[second] == kCodeA) {
                cw = kShift;
                removed[second] = true;
            } else if (cw == kCodeB) {
                set = Set::B;
            } else if (cw == kCodeC) {
                set = Set::C;
            }
        } else if (cw == kCodeA) {
            set = Set::A;
        } else if (cw == kCodeB) {
            set = Set::B;
        }
    }
    std::vector<int> out;
    out.reserve(n);
    for (int p = 0; p < n; ++p)
        if (!removed[p])
            out.push_back(codewords[p]);
    return out;
}

} // namespace

std::optional<std::vector<int>> code128_codewords(const unsigned char* data)
{
    // every codeword covers at most two bytes: longer data cannot fit the width
    const std::size_t length = strnlen(reinterpret_cast<const char*>(data), kMaxBarcodeSide + 1);
    if (length > static_cast<std::size_t>(kMaxBarcodeSide))
        return std::nullopt;
    const int n = static_cast<int>(length);
    for (int i = 0; i < n; ++i)
        if (data[i] > kFnc4Byte)
            return std::nullopt;

    const Runs runs = computeRuns(data, n);
    std::vector<int> codewords;
    codewords.reserve(n + 4);
    int i = 0;
    Set set;
    if (runs.c[0] > 1) {
        codewords.push_back(kStartC);
        i = encodeRunC(codewords, data, 0, runs.c[0]);
        set = Set::C;
    } else if (runs.a[0] >= runs.b[0]) {
        codewords.push_back(kStartA);
        i = encodeRun(codewords, data, 0, runs.a[0], Set::A);
        set = Set::A;
    } else {
        codewords.push_back(kStartB);
        i = encodeRun(codewords, data, 0, runs.b[0], Set::B);
        set = Set::B;
    }
    while (i < n) {
        int count = 0;
        const Set from = set;
        if (from != Set::C && runs.c[i] > 3) {
            codewords.push_back(kCodeC);
            set = Set::C;
            count = runs.c[i];
        } else if (from == Set::A || (from == Set::C && runs.b[i] > runs.a[i])) {
            codewords.push_back(kCodeB);
            set = Set::B;
            count = runs.b[i];
        } else {
            codewords.push_back(kCodeA);
            set = Set::A;
            count = runs.a[i];
        }
        // every byte belongs to set A or B, so a run is never empty; guard anyway
        if (count <= 0)
            return std::nullopt;
        i = set == Set::C ? encodeRunC(codewords, data, i, count) : encodeRun(codewords, data, i, count, set);
    }

    std::vector<int> out = applyShifts(std::move(codewords));
    std::int64_t check = out[0] % 103;
    for (std::size_t k = 1; k < out.size(); ++k)
        check = (check + static_cast<std::int64_t>(out[k]) * static_cast<std::int64_t>(k)) % 103;
    out.push_back(static_cast<int>(check));
    out.push_back(kStop);
    if (11 * static_cast<std::int64_t>(out.size()) + 2 > kMaxBarcodeSide)
        return std::nullopt;
    return out;
}

bool encode_code128(MonoBitmap& bitmap, const unsigned char* data)
{
    const std::optional<std::vector<int>> codewords = code128_codewords(data);
    if (!codewords)
        return false;
    bitmap.create(11 * static_cast<int>(codewords->size()) + 2, 1);
    ModuleWriter writer(bitmap);
    for (const int value : *codewords)
        writer.pattern(kPatterns[value], value == kStop ? 13 : 11);
    return true;
}

} // namespace qorhtml
