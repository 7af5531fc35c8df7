#include "platform/qt/TrayHoverFilter.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <xcb/xproto.h>

bool TrayHoverFilter::isTrayIconWidget(const QObject* object)
{
    return object && object->isWidgetType() &&
           (object->inherits("QSystemTrayIconSys") ||
            object->objectName() == QLatin1String("QSystemTrayIconSys"));
}

bool TrayHoverFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every event of the application: the type test comes first and costs nothing.
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseMove || type == QEvent::Enter) && isTrayIconWidget(watched) &&
        m_onHover)
        m_onHover();
    return false;
}

int TrayXcbFilter::translate(int kind, int button, std::uint32_t time)
{
    switch (kind) {
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
        return Platform::TrayMove;
    case XCB_BUTTON_PRESS:
        if (button == 3)
            return Platform::TrayRButtonDown;
        if (button == 1) {
            const auto interval = std::uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            const bool second = m_hasLeftPress && time - m_lastLeftPress <= interval;
            // A third press starts a new pair, as Qt's own double clicks do.
            m_hasLeftPress = !second;
            m_lastLeftPress = time;
            return second ? Platform::TrayLDoubleClick : Platform::TrayLButtonDown;
        }
        return 0;
    default:
        return 0;
    }
}

bool TrayXcbFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    const int kind = generic->response_type & 0x7f;
    if (kind != XCB_MOTION_NOTIFY && kind != XCB_ENTER_NOTIFY && kind != XCB_BUTTON_PRESS)
        return false;
    // Motion, enter and button events share the layout up to the event window.
    const auto* e = static_cast<const xcb_button_press_event_t*>(message);
    // Outside modal loops the icon's widget hears its events: Qt reports them.
    if (!QGuiApplication::modalWindow())
        return false;
    QWidget* target = QWidget::find(WId(e->event));
    if (!TrayHoverFilter::isTrayIconWidget(target))
        return false;
    if (const int msg = translate(kind, e->detail, e->time); msg && m_report)
        m_report(msg);
    return false;   // Qt goes on as usual (and drops the event: the window is blocked)
}
