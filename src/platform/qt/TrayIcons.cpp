#include "platform/qt/TrayIcons.h"

#if !__has_include("res/Icons.h")
#include <QColor>
#include <QPainter>
#include <QPixmap>

// Stand-in pictures: one colour per id, so that a change of icon stays visible.
QIcon SabloIcon(int id)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor::fromHsv((id * 47) % 360, 200, 230));
    painter.drawRect(2, 2, 27, 27);
    painter.end();
    return QIcon(pixmap);
}
#endif
