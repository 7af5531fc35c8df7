/*
 * Turns SVG resources into icons and pixmaps. Each id or name is looked up once and kept in a
 * function-local static cache, so a missing picture is remembered as a null result too. Both paths
 * use Render, which paints the whole SVG onto a transparent pixmap sized for the device pixel
 * ratio.
 */
#include "gui/widgets/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

QPixmap Render(QSvgRenderer& renderer, QSize size, qreal ratio)
{
    // The pixmap holds size times ratio device pixels. With ratio 2, a 16 by 16 picture is drawn
    // on 32 by 32, and setting the ratio afterwards makes it lay out as 16 logical pixels.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

qreal Ratio()
{
    // Without a QGuiApplication, pictures render at ratio 1.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

}   // namespace

QIcon SabloIcon(int id)
{
    static QHash<int, QIcon> cache;
    auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    QIcon icon;
    QSvgRenderer renderer;
    if (QFile::exists(path) && renderer.load(path)) {
        // Rendered here rather than through an icon engine plugin, so the
        // pictures never depend on which plugins are installed.
        for (int side : {16, 20, 22, 24, 32, 48, 64})
            icon.addPixmap(Render(renderer, QSize(side, side), Ratio()));
    }
    // A failed lookup stores a null icon, so the resource is not searched for again.
    cache.insert(id, icon);
    return icon;
}

QPixmap SabloBitmap(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QPixmap pixmap;
    // Only names made wholly of A to Z and 0 to 9 are looked up. Any other character, or an empty
    // name, gives a null pixmap, which is cached as well.
    bool plainName = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
    const QString path = QStringLiteral(":/bitmaps/%1.svg").arg(name);
    if (plainName && QFile::exists(path)) {
        QSvgRenderer renderer;
        if (renderer.load(path))
            pixmap = Render(renderer, renderer.defaultSize(), Ratio());
    }
    cache.insert(name, pixmap);
    return pixmap;
}
