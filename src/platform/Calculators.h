#pragma once
// The desktop calculators the calculator command can start, tried in this order.

#include <string>
#include <vector>

inline const std::vector<std::string>& CalculatorPrograms()
{
    static const std::vector<std::string> names{"gnome-calculator", "kcalc", "galculator",
                                                "mate-calc", "qalculate-gtk", "xcalc"};
    return names;
}
