/*
 * Scales fixed offsets by the dpi over 96 and places the notes list and the button column inside
 * the client area.
 */
#include "browse/ListLayout.h"

ListLayout ComputeListLayout(int logicalDpiY, int clientWidth, int clientHeight)
{
    const double s = logicalDpiY * static_cast<double>(0.010416667f);
    const float s1 = static_cast<float>(s);
    const double w = clientWidth, h = clientHeight;
    ListLayout layout;
    const int margin = static_cast<int>(5 * s);
    layout.list = QRect(margin, margin, static_cast<int>(w - 125 * s), static_cast<int>(h - 10 * s));
    layout.buttonX = clientWidth - static_cast<int>(95 * s1);
    return layout;
}
