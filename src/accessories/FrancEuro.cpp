#include "accessories/FrancEuro.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include <locale.h>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

enum class Form { Number, Start, Other };

// What the text is, its one decimal mark already made a '.': an amount with white space
// around it, the start of one, or something else. number receives the amount's own
// characters.
Form Classify(std::string_view text, std::string_view& number)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsSpace(text[i]))
        ++i;
    const std::size_t begin = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < n && IsDigit(text[i]); ++i)
        ++digits;
    if (i < n && text[i] == '.')
        for (++i; i < n && IsDigit(text[i]); ++i)
            ++digits;
    if (i == n)
        return digits ? (number = text.substr(begin), Form::Number) : Form::Start;
    if (digits == 0)
        return Form::Other;
    if (text[i] == 'e' || text[i] == 'E') {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        for (; i < n && IsDigit(text[i]); ++i)
            ++exponent;
        if (i == n && exponent == 0)
            return Form::Start;
        if (exponent == 0)
            return Form::Other;
    }
    const std::size_t end = i;
    while (i < n && IsSpace(text[i]))
        ++i;
    if (i != n)
        return Form::Other;
    number = text.substr(begin, end - begin);
    return Form::Number;
}

// The value of an amount Classify accepted, whatever the process locale; nullopt when it
// is too large for a double. Too small a value reads as what is left of it (0 or nearly).
std::optional<double> ReadNumber(std::string_view number)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string text(number);
    errno = 0;
    const double value = c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) >= 1.0))
        return std::nullopt;
    return value;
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
    // The largest double has 309 digits before its mark.
    char buffer[400];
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
    std::string_view number;
    switch (Classify(text, number)) {
    case Form::Other:
        return result;
    case Form::Start:
        result.valid = true;
        result.edited = WithMark(text, decimalMark);
        return result;
    case Form::Number:
        break;
    }
    const std::optional<double> amount = ReadNumber(number);
    if (!amount)
        return result;
    result.edited = WithMark(text, decimalMark);
    if (*amount == 0) {
        result.valid = true;
        result.other.push_back('0');   // "0"
        return result;
    }
    const double rate = belgian ? kBelgianFrancRate : kFrenchFrancRate;
    const double factor = editedIsFranc ? 1.0 / rate : rate;
    const double product = *amount * factor;
    if (!std::isfinite(product))
        return result;
    result.valid = true;
    result.other = FormatAmount(product, decimalMark);
    return result;
}
