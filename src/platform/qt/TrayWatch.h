#pragma once
// Which tray runs, and word when one starts.
//
// Qt shows a QSystemTrayIcon in one of two kinds of tray. It hands the icon to a
// StatusNotifierItem host when a host is registered with the org.kde.StatusNotifierWatcher of
// the session bus (KDE Plasma, GNOME with the AppIndicator extension, most Wayland desktops);
// otherwise, on X11, it embeds a window of its own in the XEmbed tray that owns the selection
// _NET_SYSTEM_TRAY_S<screen> (trayer, XFCE, MATE, LXDE). It asks the bus once, when the first
// icon is made, and keeps the answer for the life of the process: an icon made while no tray
// runs could never use a host that starts later. So the icon is made only once a tray runs,
// and this class tells when that is, without polling: an XEmbed tray announces itself with a
// MANAGER message on the root window; a watcher takes its name on the bus; a host registers
// with the watcher.
//
// A watcher that starts again (its panel restarted) has forgotten the items. Qt registers its
// item again at once, which fails with a watcher that owns its name before it serves its
// object; itemRegistered() lets the platform see that and register once more.

#include "platform/Platform.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

class TrayWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayWatch(std::function<void()> onChange, QObject* parent = nullptr);
    ~TrayWatch() override;

    // The tray a QSystemTrayIcon made now would show in, by Qt's own rule.
    static Platform::TrayKind running();
    // True when the watcher lists an item of this process.
    static bool itemRegistered();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private slots:
    void hostRegistered();

private:
    void changed();

    std::function<void()> m_onChange;
    QDBusServiceWatcher* m_busWatch = nullptr;
    unsigned long m_managerAtom = 0;
    unsigned long m_selectionAtom = 0;
    bool m_filtering = false;
};
