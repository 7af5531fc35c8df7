#include "platform/qt/TrayHoverFilter.h"

#include <QEvent>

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
