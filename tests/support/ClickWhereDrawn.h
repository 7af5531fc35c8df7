#pragma once
// Window tests click a control where the user sees it: at the middle of its
// visible part, on whatever widget the window has at that point, which must be
// the control (or a part of it), not something covering it.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

inline void ClickWhereDrawn(QWidget* w, Qt::MouseButton button = Qt::LeftButton)
{
    ASSERT_TRUE(w && w->isVisible());
    QWidget* top = w->window();
    const QRect visible = w->visibleRegion().boundingRect();
    ASSERT_FALSE(visible.isEmpty());
    const QPoint at = w->mapTo(top, visible.center());
    QWidget* hit = top->childAt(at);
    ASSERT_TRUE(hit == w || w->isAncestorOf(hit)) << "covered by " << (hit ? hit->metaObject()->className() : "nothing");
    QTest::mouseClick(hit, button, Qt::NoModifier, hit->mapFrom(top, at));
}
