#pragma once
// Reports the mouse moving over the tray icon.
//
// Where the tray is an XEmbed tray (trayer, stalonetray, xfce4-panel's legacy area, ...), Qt 6.4
// on xcb draws the icon itself in a widget of class QSystemTrayIconSys (object name
// "QSystemTrayIconSys", inside a window named "QSystemTrayIconSysWindow") embedded in the tray;
// the widget tracks the mouse, so an application-wide filter sees its Enter and MouseMove events.
// Where the desktop offers a StatusNotifierItem host on D-Bus (KDE Plasma, GNOME with the
// AppIndicator extension, most Wayland desktops), the tray host draws the icon and the protocol
// carries clicks only: hovering cannot be reported there.

#include <QObject>

#include <functional>

class TrayHoverFilter : public QObject {
public:
    explicit TrayHoverFilter(std::function<void()> onHover, QObject* parent = nullptr)
        : QObject(parent), m_onHover(std::move(onHover)) {}

    static bool isTrayIconWidget(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onHover;
};
