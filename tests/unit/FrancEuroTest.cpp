// The converter's arithmetic: separators, exponents, zero, empty text and the start of an amount,
// what is refused, both rates, both decimal marks.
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
    {"-2", false, false, ',', true, "-2", "-13,12"},
    {",5", false, false, ',', true, ",5", "3,28"},
    {" 3 ", false, false, ',', true, " 3 ", "19,68"},
    // English locale (decimal point): either mark is read, the point is shown
    {"10", true, false, '.', true, "10", "1.52"},
    {"1", false, true, '.', true, "1", "40.34"},
    {"1,5", false, false, '.', true, "1.5", "9.84"},
    {"1.5", false, false, '.', true, "1.5", "9.84"},
    {"1,2,3", true, false, '.', false, "", ""},
    // The whole field is the amount, its exponent included.
    {"1e3", false, false, ',', true, "1e3", "6559,57"},
    {"2,5E-1", false, false, ',', true, "2,5E-1", "1,64"},
    {"1e+2", true, false, '.', true, "1e+2", "15.24"},
    {"1e-400", false, false, ',', true, "1e-400", "0"},
    // Only the start of an amount: nothing to convert yet, the other field is emptied.
    {"-", false, false, ',', true, "-", ""},
    {",", true, false, ',', true, ",", ""},
    {"-.", true, false, ',', true, "-,", ""},
    {"1e", false, false, ',', true, "1e", ""},
    {"1,5e-", false, false, '.', true, "1.5e-", ""},
    {"   ", false, false, ',', true, "   ", ""},
    // Not an amount, though it begins like one or the C library reads it: refused, never
    // read in part.
    {"abc", false, false, ',', false, "", ""},
    {"3x", false, false, ',', false, "", ""},
    {"0x10", false, false, ',', false, "", ""},
    {"inf", false, false, ',', false, "", ""},
    {"nan", false, false, ',', false, "", ""},
    {"-infinity", true, false, '.', false, "", ""},
    {"1e3x", false, false, ',', false, "", ""},
    {"1 000", false, false, ',', false, "", ""},
    {"1e 3", false, false, ',', false, "", ""},
    {"e3", false, false, ',', false, "", ""},
    {"--1", false, false, ',', false, "", ""},
    {"1e400", false, false, ',', false, "", ""},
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
    EXPECT_FALSE(ConvertAmount("1e308", false, false, ',').valid);
}

TEST(FrancEuroTest, LargeAmountsShowWhole)
{
    // 1e300 francs: 1.524490172374104e299 euros, all 300 digits of it.
    for (const std::string typed : {"1" + std::string(300, '0'), std::string("1e300")}) {
        const Conversion r = ConvertAmount(typed, true, false, ',');
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.other.size(), 300u + 3u) << r.other;
        EXPECT_EQ(r.other.substr(0, 15), "152449017237410");
        EXPECT_EQ(r.other.substr(r.other.size() - 3), ",00");
    }
    const Conversion r = ConvertAmount("1e300", false, false, '.');
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.other.substr(0, 7), "6559570");
    EXPECT_EQ(r.other.size(), 301u + 3u);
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
