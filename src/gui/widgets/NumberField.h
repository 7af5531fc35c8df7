#pragma once
// A field that holds a whole number within a range, read when a dialog or page is left.

#include <optional>

class Platform;
class QLineEdit;
class QWidget;

// The whole number in edit when it lies from low to high. Otherwise the user is told (the
// resources' "enter a whole number" or "between low and high") in a box over owner, the
// field takes the focus with its text selected, and the answer is nothing.
std::optional<int> ReadNumberField(Platform& platform, QLineEdit& edit, int low, int high, QWidget* owner);
