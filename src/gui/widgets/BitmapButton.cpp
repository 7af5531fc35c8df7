/*
 * Draws a push button from pixmaps loaded through SabloBitmap. face() picks one pixmap per state,
 * and the button falls back to QPushButton painting whenever the up pixmap is null. loadBitmaps
 * and loadBitmap set or clear all four pixmaps together and then repaint. event() keeps the
 * accessible name equal to the tooltip.
 */
#include "gui/widgets/BitmapButton.h"

#include "gui/widgets/Icons.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>

BitmapButton::BitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    loadBitmaps(caption);
}

bool BitmapButton::event(QEvent* event)
{
    // This follows every tooltip change, so a tooltip set after construction still names the
    // button.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QPushButton::event(event);
}

bool BitmapButton::loadBitmaps(const QString& name)
{
    const QString base = name.toUpper();
    QPixmap up = SabloBitmap(base + u'U');
    QPixmap down = SabloBitmap(base + u'D');
    QPixmap focused = SabloBitmap(base + u'F');
    if (up.isNull() || down.isNull() || focused.isNull()) {
        // All faces are cleared together, so hasBitmaps() turns false and a partial set is never
        // drawn.
        m_up = m_down = m_focused = m_disabled = QPixmap();
        update();
        return false;
    }
    m_up = up;
    m_down = down;
    m_focused = focused;
    m_disabled = SabloBitmap(base + u'X');
    if (m_disabled.isNull())
        m_disabled = QIcon(m_up).pixmap(m_up.deviceIndependentSize().toSize(), QIcon::Disabled);
    update();
    return true;
}

bool BitmapButton::loadBitmap(const QString& fullName)
{
    const QPixmap picture = SabloBitmap(fullName.toUpper());
    m_up = m_down = m_focused = picture;
    m_disabled = picture.isNull() ? QPixmap()
                                  : QIcon(picture).pixmap(picture.deviceIndependentSize().toSize(), QIcon::Disabled);
    update();
    return !picture.isNull();
}

BitmapButton::Face BitmapButton::face() const
{
    if (!isEnabled())
        return Face::Disabled;
    // Order matters: disabled wins over pressed, and pressed or checked wins over focused.
    if (isDown() || isChecked())
        return Face::Down;
    if (hasFocus())
        return Face::Focused;
    return Face::Up;
}

void BitmapButton::paintEvent(QPaintEvent* event)
{
    if (!hasBitmaps()) {
        QPushButton::paintEvent(event);
        return;
    }
    const QPixmap* pixmap = &m_up;
    switch (face()) {
    case Face::Up: break;
    case Face::Down: pixmap = &m_down; break;
    case Face::Focused: pixmap = &m_focused; break;
    case Face::Disabled: pixmap = &m_disabled; break;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = pixmap->deviceIndependentSize();
    QSizeF room = QSizeF(rect().size());
    // The pixmap is only ever shrunk. A 64x32 pixmap in a 40x40 button scales to 40x20, a smaller
    // one keeps its size, and either way it is centred.
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center());
    painter.drawPixmap(target, *pixmap, QRectF(pixmap->rect()));
}
