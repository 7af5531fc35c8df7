#pragma once
// Window tests click a control where the user sees it: at the middle of its
// visible part (or at a given point of it), on whatever widget the window has at
// that point, which must be the control (or a part of it), not something covering it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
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

// Types into a date or time field as a user does: a click where its first part (the hours of
// a time) is drawn, then the keys.
inline void TypeWhereDrawn(QDateTimeEdit* field, const QString& keys)
{
    ASSERT_TRUE(field && field->isVisible());
    auto* line = field->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    // Inside the first character of the text: QLineEdit draws it 2 pixels into its contents.
    const QPoint inLine(line->contentsRect().left() + line->textMargins().left() + 2 +
                            line->fontMetrics().horizontalAdvance(line->text().left(1)) / 2,
                        line->height() / 2);
    QWidget* top = field->window();
    const QPoint at = line->mapTo(top, inLine);
    ASSERT_EQ(top->childAt(at), line) << "the field is covered where its text begins";
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, inLine);
    // The keyboard types into whatever has the focus after the click.
    QTest::keyClicks(QApplication::focusWidget(), keys);
}
