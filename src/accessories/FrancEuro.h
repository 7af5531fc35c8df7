#pragma once
// The Franc/Euro arithmetic of the converter window: one field was edited, the other
// field receives the converted amount.

#include <string>

// Fixed rates: francs for one euro.
inline constexpr double kFrenchFrancRate = 6.55957;
inline constexpr double kBelgianFrancRate = 40.3399;

struct Conversion {
    // False: the edited text holds more than one decimal mark ("," and "." counted
    // together); nothing is to be written back.
    bool valid = false;
    // The edited text with its one decimal mark turned into the locale's mark.
    std::string edited;
    // The text for the other field: empty for an empty edited text, "0" for an amount
    // that reads as zero, else the converted amount with two decimals and the locale's
    // decimal mark.
    std::string other;
};

// editedIsFranc: the franc field was edited (the euro field receives the result), else
// the euro field. belgian: the shared data location's rate (Belgian franc). decimalMark:
// the locale's mark, ',' or '.'. Either mark is accepted in the edited text. The amount is
// read as the C library reads a number (white space skipped, reading stops where the text
// stops being a number, no number at all reads as 0); an amount too large for a double
// is not valid.
Conversion ConvertAmount(const std::string& editedText, bool editedIsFranc, bool belgian, char decimalMark);

// The product as shown: 16 significant digits, read back, then two decimals ("%.2f"),
// with the given decimal mark.
std::string FormatAmount(double value, char decimalMark);
