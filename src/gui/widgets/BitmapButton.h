#pragma once
// A push button drawn with four bitmaps named after its caption: up, down
// (pressed or checked), focused and disabled (NAMEU, NAMED, NAMEF, NAMEX).
// The caption names pictures, not what the button does: a screen reader
// names the button with the words of its tooltip, which follow the language
// of the resources.

#include <QPixmap>
#include <QPushButton>

class BitmapButton : public QPushButton {
    Q_OBJECT
public:
    explicit BitmapButton(const QString& caption, QWidget* parent = nullptr);

    // Loads the bitmaps of name (any case). False when the up, down or focused
    // bitmap is missing; the button then draws as a plain button. The disabled
    // bitmap is optional: without it the up bitmap is drawn greyed.
    bool loadBitmaps(const QString& name);
    // Loads one bitmap by its full name ("ICONFETEU") for every face. False when
    // it is missing; the button then draws as a plain button.
    bool loadBitmap(const QString& fullName);
    bool hasBitmaps() const { return !m_up.isNull(); }

    enum class Face { Up, Down, Focused, Disabled };
    Face face() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_up, m_down, m_focused, m_disabled;
};
