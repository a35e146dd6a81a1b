#include "aztec/src/symbol_table.h"

namespace aztec {

// layers, compact, size, codewords, codeword bits
const symbol_format symbol_table[kSymbolCount] = {
    {1, 1, 15, 17, 6},      // 0: compact 1
    {1, 0, 19, 21, 6},      // 1: full-range 1
    {2, 1, 19, 40, 6},      // 2: compact 2
    {2, 0, 23, 48, 6},      // 3: full-range 2
    {3, 1, 23, 51, 8},      // 4: compact 3
    {3, 0, 27, 60, 8},      // 5: full-range 3
    {4, 1, 27, 76, 8},      // 6: compact 4
    {4, 0, 31, 88, 8},      // 7: full-range 4
    {5, 0, 37, 120, 8},     // 8: full-range 5
    {6, 0, 41, 156, 8},     // 9: full-range 6
    {7, 0, 45, 196, 8},     // 10: full-range 7
    {8, 0, 49, 240, 8},     // 11: full-range 8
    {9, 0, 53, 230, 10},    // 12: full-range 9
    {10, 0, 57, 272, 10},   // 13: full-range 10
    {11, 0, 61, 316, 10},   // 14: full-range 11
    {12, 0, 67, 364, 10},   // 15: full-range 12
    {13, 0, 71, 416, 10},   // 16: full-range 13
    {14, 0, 75, 470, 10},   // 17: full-range 14
    {15, 0, 79, 528, 10},   // 18: full-range 15
    {16, 0, 83, 588, 10},   // 19: full-range 16
    {17, 0, 87, 652, 10},   // 20: full-range 17
    {18, 0, 91, 720, 10},   // 21: full-range 18
    {19, 0, 95, 790, 10},   // 22: full-range 19
    {20, 0, 101, 864, 10},  // 23: full-range 20
    {21, 0, 105, 940, 10},  // 24: full-range 21
    {22, 0, 109, 1020, 10}, // 25: full-range 22
    {23, 0, 113, 920, 12},  // 26: full-range 23
    {24, 0, 117, 992, 12},  // 27: full-range 24
    {25, 0, 121, 1066, 12}, // 28: full-range 25
    {26, 0, 125, 1144, 12}, // 29: full-range 26
    {27, 0, 131, 1224, 12}, // 30: full-range 27
    {28, 0, 135, 1306, 12}, // 31: full-range 28
    {29, 0, 139, 1392, 12}, // 32: full-range 29
    {30, 0, 143, 1480, 12}, // 33: full-range 30
    {31, 0, 147, 1570, 12}, // 34: full-range 31
    {32, 0, 151, 1664, 12}, // 35: full-range 32
};

} // namespace aztec
