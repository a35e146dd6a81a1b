#pragma once

// Aztec Code symbols (ISO/IEC 24778) of byte strings, through a plain C interface.

#ifdef __cplusplus
extern "C" {
#endif

// Options of aztec_generate; each field counts only when its flag bit is set.
typedef struct AztecOptions {
    int flags; // bit 0: reader_initialization given; bit 1: symbol given; bit 2: redundancy given
    unsigned char reader_initialization; // 0 or 1; default 0
    unsigned char symbol; // 0 any, 1 compact only, 2 full-range only, 3-38 table entry symbol - 3; default 0
    unsigned char redundancy; // error-correction share in percent, 0-99; default 23
} AztecOptions;

// A generated symbol: width x height modules row after row, 1 dark and 0 light;
// row 0 is the bottom row of the symbol in its standard orientation.
typedef struct AztecResult {
    unsigned char* modules;
    int width;
    int height;
} AztecResult;

// Results of aztec_generate.
enum {
    AZTEC_OK = 0,
    AZTEC_INVALID_PARAMETER = 1,
    AZTEC_OUT_OF_MEMORY = 2,
    AZTEC_FAILURE = 3,
    AZTEC_NO_INPUT_DATA = 4,
    AZTEC_TOO_MUCH_INPUT_DATA = 5
};

// Encodes `length` bytes at `data` (options may be null); on success sets *out to a
// result the caller frees with aztec_release.
int aztec_generate(AztecResult** out, const char* data, int length, const AztecOptions* options);

// Frees a result of aztec_generate; null is accepted. Returns 0.
int aztec_release(AztecResult* result);

#ifdef __cplusplus
}
#endif
