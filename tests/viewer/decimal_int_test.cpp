/*
 * Checks two readings of the same decimal text: leading_int accepts spaces before the number and
 * other text after it, exact_int wants nothing but the number.
 */
#include "viewer/decimal_int.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecimalInt, Readings)
{
    struct Case {
        std::string text;
        std::optional<int> leading;
        std::optional<int> exact;
    };
    // A leading reading without digits is 0, while nullopt means beyond int. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {"12", 12, 12},
        {"  -7x", -7, std::nullopt},
        {"+5", 5, 5},
        {"abc", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483647 - 1, -2147483647 - 1},
        {"2147483648", std::nullopt, std::nullopt},
        {"-2147483649", std::nullopt, std::nullopt},
        {"99999999999999999999999999", std::nullopt, std::nullopt},
        {"007", 7, 7},
        {" 7", 7, std::nullopt},
        {"7 ", 7, std::nullopt},
        {"+-5", 0, std::nullopt},
        {"\t\n 12", 12, std::nullopt},
        {"-2147483649x", std::nullopt, std::nullopt},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(leading_int(cases[i].text), cases[i].leading) << "case " << i;
        EXPECT_EQ(exact_int(cases[i].text), cases[i].exact) << "case " << i;
    }
}

} // namespace
