/*
 * Reads a whole number within a range from a line edit. On bad input it shows the resources'
 * message in a box, then gives the field the focus with its text selected.
 */
#include "gui/widgets/NumberField.h"

#include "platform/Platform.h"
#include "res/Strings.h"

#include <QLineEdit>

#include <charconv>
#include <string>

std::optional<int> ReadNumberField(Platform& platform, QLineEdit& edit, int low, int high, QWidget* owner)
{
    const std::string text = edit.text().trimmed().toStdString();
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    std::string message;
    // Empty text, a non-digit start (a leading '+' included) or trailing characters such as "12a"
    // give the whole-number message.
    if (text.empty() || ec == std::errc::invalid_argument || end != text.data() + text.size())
        message = LoadString(61712);
    else if (ec != std::errc() || value < low || value > high)
        message = FormatString(61714, std::to_string(low), std::to_string(high));
    if (message.empty())
        return int(value);
    platform.messageBox(message, "Sablo", MB_OK | MB_ICONEXCLAMATION, owner);
    edit.setFocus();
    edit.selectAll();
    return std::nullopt;
}
