#pragma once
// Window tests click a control where the user sees it: at the middle of its
// visible part (or at a given point of it), on whatever widget the window has at
// that point, which must be the control (or a part of it), not something covering it.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

inline void ClickWhereDrawnAt(QWidget* w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QWidget* top = w->window();
    const QPoint inTop = w->mapTo(top, at);
    QWidget* hit = top->childAt(inTop);
    if (!hit && top->rect().contains(inTop))
        hit = top; // the window itself: a menu's items, a bare spot
    ASSERT_TRUE(hit == w || w->isAncestorOf(hit)) << "covered by " << (hit ? hit->metaObject()->className() : "nothing");
    QTest::mouseClick(hit, button, modifiers, hit->mapFrom(top, inTop));
}

inline void ClickWhereDrawn(QWidget* w, Qt::MouseButton button = Qt::LeftButton)
{
    ASSERT_TRUE(w && w->isVisible());
    const QRect visible = w->visibleRegion().boundingRect();
    ASSERT_FALSE(visible.isEmpty());
    ClickWhereDrawnAt(w, visible.center(), button, Qt::NoModifier);
}

// Clicks the point at (in w's coordinates), which must be shown and show w or one of its parts.
inline void ClickWhereDrawn(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_TRUE(w->visibleRegion().contains(at)) << "the point is not shown";
    ClickWhereDrawnAt(w, at, button, modifiers);
}
