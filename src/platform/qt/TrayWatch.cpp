#include "platform/qt/TrayWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QStringList>

#include <X11/Xlib.h>
#include <xcb/xproto.h>
// Xlib's None would hide TrayKind::None.
#undef None

#include <string>

#include <unistd.h>

namespace {

const char kWatcher[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
// A watcher that does not answer must not hold the program up for long.
constexpr int kBusTimeoutMs = 1000;

// A property of the watcher; invalid when no watcher answers.
QVariant WatcherProperty(const QDBusConnection& bus, const char* name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kWatcher), QLatin1String(kWatcherPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kWatcher) << QString::fromLatin1(name);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

bool WatcherRuns(const QDBusConnection& bus)
{
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QLatin1String(kWatcher)).value();
}

// The X display Qt works on; null off X11.
Display* X11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Atom TraySelection(Display* display)
{
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    return XInternAtom(display, name.c_str(), False);
}

} // namespace

TrayWatch::TrayWatch(std::function<void()> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_busWatch = new QDBusServiceWatcher(QLatin1String(kWatcher), bus,
                                             QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_busWatch, &QDBusServiceWatcher::serviceRegistered, this, [this] { changed(); });
        bus.connect(QString(), QLatin1String(kWatcherPath), QLatin1String(kWatcher),
                    QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    }
    if (Display* display = X11Display()) {
        m_managerAtom = XInternAtom(display, "MANAGER", False);
        m_selectionAtom = TraySelection(display);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
}

TrayWatch::~TrayWatch()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (m_busWatch)
        QDBusConnection::sessionBus().disconnect(QString(), QLatin1String(kWatcherPath), QLatin1String(kWatcher),
                                                 QStringLiteral("StatusNotifierHostRegistered"), this,
                                                 SLOT(hostRegistered()));
}

Platform::TrayKind TrayWatch::running()
{
    // Qt's rule: a host registered with the watcher first, then the XEmbed tray.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (WatcherRuns(bus) && WatcherProperty(bus, "IsStatusNotifierHostRegistered").toBool())
        return Platform::TrayKind::StatusNotifier;
    if (Display* display = X11Display(); display && XGetSelectionOwner(display, TraySelection(display)) != 0)
        return Platform::TrayKind::XEmbed;
    return Platform::TrayKind::None;
}

bool TrayWatch::itemRegistered()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!WatcherRuns(bus))
        return false;
    const QStringList items = WatcherProperty(bus, "RegisteredStatusNotifierItems").toStringList();
    for (const QString& item : items) {
        // A bus name, or a bus name followed by the item's path.
        const QString service = item.section(QLatin1Char('/'), 0, 0);
        if (service.isEmpty())
            continue;
        const QDBusReply<uint> pid = bus.interface()->servicePid(service);
        if (pid.isValid() && pid.value() == uint(getpid()))
            return true;
    }
    return false;
}

bool TrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Sees every X event: the kind is tested first.
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    if ((generic->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    // An XEmbed tray that takes the selection says so to every client on the root window.
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format == 32 && client->type == m_managerAtom && client->data.data32[1] == m_selectionAtom)
        changed();
    return false;
}

void TrayWatch::hostRegistered()
{
    changed();
}

void TrayWatch::changed()
{
    // From the event loop: the callback may make the icon, which talks to the X server and
    // the bus, and may open windows.
    QMetaObject::invokeMethod(this, [this] {
        if (m_onChange)
            m_onChange();
    }, Qt::QueuedConnection);
}
