#pragma once
// The Franc/Euro arithmetic of the converter window: one field was edited, the other
// field receives the converted amount.

#include <string>

// Fixed rates: francs for one euro.
inline constexpr double kFrenchFrancRate = 6.55957;
inline constexpr double kBelgianFrancRate = 40.3399;

struct Conversion {
    // False: the edited text is not an amount ("Saisie non valide"); nothing is to be
    // written back.
    bool valid = false;
    // The edited text with its one decimal mark turned into the locale's mark.
    std::string edited;
    // The text for the other field: empty while the edited text holds no amount yet (empty,
    // a sign, a mark or an exponent still to be typed), "0" for an amount that reads as
    // zero, else the converted amount with two decimals and the locale's decimal mark.
    std::string other;
};

// editedIsFranc: the franc field was edited (the euro field receives the result), else
// the euro field. belgian: the shared data location's rate (Belgian franc). decimalMark:
// the locale's mark, ',' or '.'.
//
// The whole text must be one amount: white space around it, a sign, digits with at most
// one decimal mark ("," and "." both read as the mark, and counted together), and an
// exponent ("1e3", "2,5E-2"). A text that is only the start of an amount ("-", ",",
// "1e", "1e-") waits for the rest. Anything else is not valid, and neither is an amount
// whose value or converted value is too large for a double: hexadecimal numbers, "inf",
// "nan", letters, a second mark, digit groups. Nothing is ever read from a part of the text.
Conversion ConvertAmount(const std::string& editedText, bool editedIsFranc, bool belgian, char decimalMark);

// The product as shown: 16 significant digits, read back, then two decimals ("%.2f"),
// with the given decimal mark. Every finite value has its whole form.
std::string FormatAmount(double value, char decimalMark);
