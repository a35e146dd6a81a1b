/*
 * Checks aztec_generate and aztec_release from the caller's side: result codes, option flags,
 * symbol sizes and module values. Table rows become options through qortest::aztecOptions, where
 * -1 leaves an option out. They then go straight to aztec_generate where the result pointer itself
 * matters, or through qortest::aztecRows, which hands back the rows and the code. A result
 * obtained directly belongs to the test and goes to aztec_release after its last use.
 */
#include "aztec/src/aztecgen.h"
#include "aztec_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(AztecGenerate, ResultCodes)
{
    // Has to outlive the table, which keeps only the pointer from c_str().
    const std::string hundred(100, 'x');
    struct Case {
        bool nullOut;
        const char* data;
        int length;
        int readerInitialization, symbol, redundancy; // -1: not given
        int want;
    };
    const Case cases[] = {
        {false, "A", 1, -1, -1, -1, AZTEC_OK},
        {true, "A", 1, -1, -1, -1, AZTEC_INVALID_PARAMETER},      // no place for the result
        {false, nullptr, 5, -1, -1, -1, AZTEC_INVALID_PARAMETER}, // length without data
        {false, "A", -1, -1, -1, -1, AZTEC_INVALID_PARAMETER},    // negative length
        {false, "A", 1, 2, -1, -1, AZTEC_INVALID_PARAMETER},      // reader initialisation 2
        {false, "A", 1, -1, 39, -1, AZTEC_INVALID_PARAMETER},     // no such symbol
        {false, "A", 1, -1, -1, 100, AZTEC_INVALID_PARAMETER},    // redundancy 100
        {false, "A", 1, 1, 30, 99, AZTEC_OK},                     // 24 layers: marked count 1026 above 992
        {false, "A", 1, 1, 38, 99, AZTEC_TOO_MUCH_INPUT_DATA},    // marked count 1026 within 1664
        {false, nullptr, 0, -1, -1, -1, AZTEC_NO_INPUT_DATA},     // empty, not invalid
        {false, "A", 0, -1, -1, -1, AZTEC_NO_INPUT_DATA},
        {false, hundred.c_str(), 100, -1, 3, -1, AZTEC_TOO_MUCH_INPUT_DATA}, // fixed compact 1 layer
        {false, "A", INT_MAX, -1, -1, -1, AZTEC_TOO_MUCH_INPUT_DATA}, // refused before any byte is read
        {false, "A", 2497, -1, -1, 0, AZTEC_TOO_MUCH_INPUT_DATA},
        {true, nullptr, 0, -1, -1, -1, AZTEC_INVALID_PARAMETER}, // arguments before data
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const AztecOptions options = qortest::aztecOptions(c.readerInitialization, c.symbol, c.redundancy);
        // The variable's own address is a non-null value that no symbol can have, so a failing
        // call that stores null or a half-made result shows up in the comparison below.
        AztecResult* result = reinterpret_cast<AztecResult*>(&result); // must stay untouched on failure
        AztecResult* const untouched = result;
        const int rc = aztec_generate(c.nullOut ? nullptr : &result, c.data, c.length, &options);
        EXPECT_EQ(rc, c.want) << "case " << i;
        if (rc == AZTEC_OK) {
            // Stops the test before the dereferences below; only a successful call leaves a symbol
            // to release.
            ASSERT_NE(result, nullptr) << "case " << i;
            EXPECT_EQ(result->width, result->height) << "case " << i;
            EXPECT_EQ(aztec_release(result), 0);
        } else {
            EXPECT_EQ(result, untouched) << "case " << i;
        }
    }
}

TEST(AztecGenerate, OptionsCountOnlyWithTheirFlags)
{
    // values outside their range are not looked at without their flag bit
    AztecOptions options{};
    // The value-initialised options have no flag set. With its flag, each of these three values
    // would be out of range: ResultCodes expects 2, 39 and 100 to be refused already.
    options.reader_initialization = 7;
    options.symbol = 200;
    options.redundancy = 250;
    int code = -1;
    const std::vector<std::string> ignored = qortest::aztecRows("A", &options, &code);
    EXPECT_EQ(code, AZTEC_OK);
    const std::vector<std::string> defaults = qortest::aztecRows("A", nullptr, &code);
    EXPECT_EQ(code, AZTEC_OK);
    EXPECT_EQ(ignored, defaults);
    // Equal rows alone would not tell which symbol came out; 15 is the side of the compact
    // one-layer symbol.
    EXPECT_EQ(defaults.size(), 15u);
}

TEST(AztecGenerate, SymbolSizes)
{
    struct Case {
        std::string data;
        int symbol;
        int redundancy;
        std::size_t size;
    };
    // The size is the side in modules, counted as rows. Selector 3 + 35 = 38 is the highest one,
    // since ResultCodes expects 39 to be refused.
    const Case cases[] = {
        {"A", -1, -1, 15},                        // one byte: compact one layer
        {"A", 2, -1, 19},                         // full-range only
        {"A", 3 + 35, -1, 151},                   // forced largest
        {std::string(1914, '\xa5'), -1, -1, 151}, // the largest input at the default share
        {std::string(2000, '\xa5'), -1, 0, 139},  // 1336 codewords and 3 in 29 layers
        {"A", -1, 0, 15},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const AztecOptions options = qortest::aztecOptions(-1, cases[i].symbol, cases[i].redundancy);
        int code = -1;
        const std::vector<std::string> rows = qortest::aztecRows(cases[i].data, &options, &code);
        EXPECT_EQ(code, AZTEC_OK) << "case " << i;
        EXPECT_EQ(rows.size(), cases[i].size) << "case " << i;
    }
}

TEST(AztecGenerate, ModulesAreZeroOrOne)
{
    AztecResult* result = nullptr;
    const std::string data(300, '\x5a');
    ASSERT_EQ(aztec_generate(&result, data.data(), static_cast<int>(data.size()), nullptr), AZTEC_OK);
    ASSERT_NE(result->modules, nullptr);
    int dark = 0;
    for (int i = 0; i < result->width * result->height; ++i) {
        ASSERT_LE(result->modules[i], 1) << "module " << i;
        dark += result->modules[i];
    }
    // Together the two bounds rule out an all-light and an all-dark symbol, either of which would
    // pass the check of the single modules.
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, result->width * result->height);
    aztec_release(result);
}

TEST(AztecRelease, NullIsAccepted)
{
    EXPECT_EQ(aztec_release(nullptr), 0);
}

} // namespace
