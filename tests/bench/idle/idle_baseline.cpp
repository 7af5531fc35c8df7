// The yardstick for Sablo's idle cost: an empty tray program with a 750 ms and a
// 5 s timer that do nothing.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkYellow);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(QStringLiteral("idle baseline"));
    tray.show();
    QTimer fast, slow;
    QObject::connect(&fast, &QTimer::timeout, [] {});
    QObject::connect(&slow, &QTimer::timeout, [] {});
    fast.start(750);
    slow.start(5000);
    return app.exec();
}
