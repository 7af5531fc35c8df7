/*
 * Keeps a reopened note window visible on the screens there are now. Gap gives a squared distance
 * between two rectangles, and PlaceOnScreens keeps the saved rectangle when it meets any screen;
 * otherwise it clamps the rectangle onto the screen with the smallest gap.
 */
#include "notes/NotePlacement.h"

#include <algorithm>
#include <limits>

namespace {

// Squared distance between two rectangles (0 when they touch or overlap).
long long Gap(const QRect& a, const QRect& b)
{
    // Widened to long long before subtracting, so coordinates far apart cannot overflow int, nor
    // can the squares.
    const long long dx = std::max({0LL, (long long)b.left() - a.right(), (long long)a.left() - b.right()});
    const long long dy = std::max({0LL, (long long)b.top() - a.bottom(), (long long)a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QRect PlaceOnScreens(const QRect& saved, const std::vector<QRect>& screens)
{
    if (screens.empty())
        return saved;
    const QRect* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        if (screen.intersects(saved))
            return saved;
        const long long gap = Gap(saved, screen);
        if (gap < best) {
            best = gap;
            nearest = &screen;
        }
    }
    // nearest is set here: screens is not empty, and any gap is below the starting maximum.
    const QRect& s = *nearest;
    const int width = std::clamp(saved.width(), 1, std::max(1, s.width()));
    const int height = std::clamp(saved.height(), 1, std::max(1, s.height()));
    // Example: a 300-wide window at left 2000, on a screen from 0 that is 1920 wide, moves to left
    // 1620.
    const int left = std::clamp(saved.left(), s.left(), s.left() + s.width() - width);
    const int top = std::clamp(saved.top(), s.top(), s.top() + s.height() - height);
    return QRect(left, top, width, height);
}
