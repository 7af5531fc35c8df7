#pragma once
// Where the notes list puts its controls when its window is resized.

#include <QRect>

struct ListLayout {
    QRect list;       // the list of notes
    int buttonX = 0;  // left edge of every button (each keeps its size and height)
};

// Client area width x height at logicalDpiY dots per inch. The scale is the dpi
// times the single-precision number nearest to 1/96, formed in double precision;
// the buttons' offset uses that scale rounded to single precision. Every result
// is truncated toward zero, so at 96 dpi (scale slightly above 1) an 800 x 500
// client area gives the list (5, 5) 674 x 489 and the buttons x = 705.
ListLayout ComputeListLayout(int logicalDpiY, int clientWidth, int clientHeight);
