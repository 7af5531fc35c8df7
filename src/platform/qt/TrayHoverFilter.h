#pragma once
// Reports the mouse over the tray icon.
//
// Where the tray is an XEmbed tray (trayer, stalonetray, xfce4-panel's legacy area, ...), Qt 6.4
// on xcb draws the icon itself in a widget of class QSystemTrayIconSys (object name
// "QSystemTrayIconSys", inside a window named "QSystemTrayIconSysWindow") embedded in the tray;
// the widget tracks the mouse, so an application-wide filter sees its Enter and MouseMove events.
// Where the desktop offers a StatusNotifierItem host on D-Bus (KDE Plasma, GNOME with the
// AppIndicator extension, most Wayland desktops), the tray host draws the icon and the protocol
// carries clicks only: hovering cannot be reported there.
//
// While a modal window runs (a note, a message box, the pause dialog), Qt blocks every input
// to the icon's window: neither the widget nor QSystemTrayIcon hears of the mouse. TrayXcbFilter
// takes the icon's mouse events from the X connection before that happens and, only while they
// would be blocked, reports them itself: movement, left and right presses, left double clicks.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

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

class TrayXcbFilter : public QAbstractNativeEventFilter {
public:
    // report gets Platform::TrayMouse values.
    explicit TrayXcbFilter(std::function<void(int)> report) : m_report(std::move(report)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The decision, apart from the X connection (tests): what an X event of kind
    // (XCB_MOTION_NOTIFY, XCB_ENTER_NOTIFY, XCB_BUTTON_PRESS), button and server time,
    // on the icon's window while input to it is blocked, reports; 0 for nothing.
    int translate(int kind, int button, std::uint32_t time);

private:
    std::function<void(int)> m_report;
    std::uint32_t m_lastLeftPress = 0;
    bool m_hasLeftPress = false;
};
