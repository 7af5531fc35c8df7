#pragma once
// Where a note window reopens: at its saved rectangle, unless that rectangle
// lies outside every screen there is now (a screen was removed or its
// resolution lowered since the save).

#include <QRect>

#include <vector>

// The rectangle unchanged when it overlaps one of the screens; otherwise the
// same size (shrunk to the screen when larger) moved onto the nearest screen,
// as little as needed to be fully visible. No screens: unchanged.
QRect PlaceOnScreens(const QRect& saved, const std::vector<QRect>& screens);
