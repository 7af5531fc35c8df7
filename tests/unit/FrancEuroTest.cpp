// The converter's arithmetic: separators, zero, empty text, both rates, both decimal marks.
#include "accessories/FrancEuro.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* typed;
    bool franc;     // typed into the franc field
    bool belgian;
    char mark;
    bool valid;
    const char* edited;
    const char* other;
};

const Case kCases[] = {
    // French locale (decimal comma)
    {"10", true, false, ',', true, "10", "1,52"},
    {"1", false, false, ',', true, "1", "6,56"},
    {"1", false, true, ',', true, "1", "40,34"},
    {"10", true, true, ',', true, "10", "0,25"},
    {"1.5", false, false, ',', true, "1,5", "9,84"},
    {"1,5", false, false, ',', true, "1,5", "9,84"},
    {"1,2,3", false, false, ',', false, "", ""},
    {"1.2,3", true, false, ',', false, "", ""},
    {"1..", true, false, ',', false, "", ""},
    {"", false, false, ',', true, "", ""},
    {"0", true, false, ',', true, "0", "0"},
    {"0,", false, false, ',', true, "0,", "0"},
    {"abc", false, false, ',', true, "abc", "0"},
    {"-2", false, false, ',', true, "-2", "-13,12"},
    {"  3x", false, false, ',', true, "  3x", "19,68"},
    {",5", false, false, ',', true, ",5", "3,28"},
    // English locale (decimal point): either mark is read, the point is shown
    {"10", true, false, '.', true, "10", "1.52"},
    {"1", false, true, '.', true, "1", "40.34"},
    {"1,5", false, false, '.', true, "1.5", "9.84"},
    {"1.5", false, false, '.', true, "1.5", "9.84"},
    {"1,2,3", true, false, '.', false, "", ""},
    // No exponent: the amount ends at the "e".
    {"1e400", false, false, ',', true, "1e400", "6,56"},
};

TEST(FrancEuroTest, ConvertsAsTyped)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.typed) + (c.franc ? " F" : " E") + (c.belgian ? " BEF" : "") + " mark " + c.mark);
        const Conversion r = ConvertAmount(c.typed, c.franc, c.belgian, c.mark);
        EXPECT_EQ(r.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(r.edited, c.edited);
            EXPECT_EQ(r.other, c.other);
        }
    }
}

TEST(FrancEuroTest, HugeAmountsAreRefused)
{
    const std::string huge(400, '9');
    EXPECT_FALSE(ConvertAmount(huge, false, false, ',').valid);
    EXPECT_FALSE(ConvertAmount("1" + std::string(308, '0'), false, false, ',').valid);   // 1e308 x 6.56 overflows
    EXPECT_TRUE(ConvertAmount("1" + std::string(300, '0'), true, false, ',').valid);
}

TEST(FrancEuroTest, RoundsThroughSixteenDigitsThenTwoDecimals)
{
    // "%.2f" rounds the binary value: 0.125 is exact and rounds to even, 2.675 lies below.
    EXPECT_EQ(FormatAmount(0.125, ','), "0,12");
    EXPECT_EQ(FormatAmount(2.675, '.'), "2.67");
    // 16 digits first: 1.0049999999999999 (17 digits) becomes 1.005, whose double lies below 1.005.
    EXPECT_EQ(FormatAmount(1.0049999999999999, '.'), "1.00");
    EXPECT_EQ(FormatAmount(-9.839355, ','), "-9,84");
}

}   // namespace
