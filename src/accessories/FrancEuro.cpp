#include "accessories/FrancEuro.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading number of the text, as strtod reads a plain decimal amount; the decimal
// mark has already been made a '.'. nullopt when the number does not fit a double.
std::optional<double> LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string number;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        number += text[i];
    if (i < text.size() && text[i] == '.') {
        std::string fraction;
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits)
            fraction += text[i];
        if (!fraction.empty())
            number += '.' + fraction;
    }
    if (digits == 0)
        return 0.0;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string WithMark(std::string text, char decimalMark)
{
    for (char& c : text)
        if (c == '.')
            c = decimalMark;
    return text;
}

}   // namespace

std::string FormatAmount(double value, char decimalMark)
{
    char buffer[64];
    // 16 significant digits ("%.16g"), read back...
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    double rounded = value;
    std::from_chars(buffer, r.ptr, rounded);
    // ...then two decimals ("%.2f").
    r = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 2);
    if (r.ec != std::errc())
        return {};
    return WithMark(std::string(buffer, r.ptr), decimalMark);
}

Conversion ConvertAmount(const std::string& editedText, bool editedIsFranc, bool belgian, char decimalMark)
{
    Conversion result;
    std::string text = editedText;
    int marks = 0;
    for (char& c : text) {
        if (c == ',' || c == '.') {
            c = '.';
            ++marks;
        }
    }
    if (marks > 1)
        return result;
    result.edited = WithMark(text, decimalMark);
    if (text.empty()) {
        result.valid = true;
        return result;
    }
    const std::optional<double> amount = LeadingNumber(text);
    if (!amount)
        return result;
    result.valid = true;
    if (*amount == 0) {
        result.other.push_back('0');   // "0"
        return result;
    }
    const double rate = belgian ? kBelgianFrancRate : kFrenchFrancRate;
    const double factor = editedIsFranc ? 1.0 / rate : rate;
    const double product = *amount * factor;
    if (!std::isfinite(product)) {
        result.valid = false;
        return result;
    }
    result.other = FormatAmount(product, decimalMark);
    return result;
}
