#pragma once
// The platform on a Linux desktop: Qt 6 widgets, libcanberra for sound, X11 for window states.

#include "platform/Platform.h"
#include "platform/qt/SoundPlayer.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSystemTrayIcon;
class QTimer;
class TrayHoverFilter;
class TrayWatch;
class TrayXcbFilter;

class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    // Opens web, mail and file addresses; QDesktopServices::openUrl unless a test replaces it.
    std::function<bool(const QUrl&)> openUrl;
    // The tray that runs now; TrayWatch::running unless a test replaces it.
    std::function<TrayKind()> findTray;

    // Test hooks: how often the tray icon's picture and tip were set.
    int trayIconSets() const { return m_trayIconSets; }
    int trayTipSets() const { return m_trayTipSets; }
    QSystemTrayIcon* trayIconObject() const { return m_tray.get(); }
    // Test hook: the X windows the calculator command asked to keep on top, in order.
    const std::vector<unsigned long>& calculatorsKeptOnTop() const { return m_calculatorsKeptOnTop; }

    // The file a sound name stands for (empty when it is a sound-theme event or nothing).
    std::string soundFile(const std::string& nameOrPath) const;

    std::time_t now() const override;
    std::int64_t nowMs() const override;
    int messageBox(const std::string& text, const std::string& caption, unsigned style,
                   QObject* owner = nullptr) override;
    std::optional<std::string> chooseOpenFile(QObject* owner, const std::string& filter,
                                              const std::string& defaultSuffix, const std::string& startFolder = {},
                                              bool mustExist = true) override;
    std::optional<unsigned> chooseColour(QObject* owner, unsigned colour) override;
    std::unique_ptr<QPrinter> choosePrinter(QObject* owner) override;
    int setTimer(int periodMs, std::function<void()> proc) override;
    void killTimer(int id) override;
    void setTimerInterval(int id, int periodMs) override;
    bool trayAdd(int iconId, const std::string& tip) override;
    bool trayModify(int iconId, const std::string& tip) override;
    bool trayDelete() override;
    TrayKind trayKind() const override { return m_trayKind; }
    void setTrayDockedHandler(std::function<void()> handler) override;
    void setTrayMenu(QMenu* menu) override;
    void setTrayHandler(std::function<void(int mouseMsg)> handler) override;
    bool playSoundAsync(const std::string& nameOrPath) override;
    bool playSoundBlocking(const std::string& nameOrPath) override;
    void beep() override;
    std::string windowsDir() const override;
    std::string userDataDir() const override;
    std::string programPath() const override;
    std::string xDrive() const override;
    std::string loginName() const override;
    std::string userLocaleName() const override;
    std::string autostartDir() const override;
    std::optional<std::string> registryRead(const std::string& value) const override;
    bool registryWrite(const std::string& value, const std::string& data) override;
    bool registryKeyExists() const override;
    bool registryCreateKey() override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool fileExists(const std::string& path) const override;
    bool shellOpen(const std::string& target) override;
    bool showHelp(int context) override;
    bool startCalculatorOnTop() override;
    int setClipboardText(const std::string& text) override;
    std::optional<std::string> clipboardText() const override;
    bool shiftDown() const override;
    bool ctrlDown() const override;
    int doubleClickMs() const override;

private:
    enum class SoundSource { None, File, ThemeEvent };
    SoundSource resolveSound(const std::string& nameOrPath, std::string& what) const;
    const QIcon& icon(int iconId);
    std::string registryPath() const;
    void makeTrayIcon(TrayKind kind);
    void watchTrays();
    // A tray may have started, or a StatusNotifierWatcher appeared on the bus.
    void onTrayWatch();
    void checkItemRegistered();

    QObject m_context; // owns timers and tray; ends every pending callback with the platform

    int m_nextTimerId = 1;
    std::map<int, QTimer*> m_timers;

    std::unique_ptr<QSystemTrayIcon> m_tray;
    TrayKind m_trayKind = TrayKind::None;
    bool m_trayWaiting = false;          // added while no tray ran: made when one starts
    TrayWatch* m_trayWatch = nullptr;
    QPointer<QMenu> m_trayMenu;
    std::function<void()> m_trayDocked;
    QTimer* m_registrationCheck = nullptr;
    int m_registrationTries = 0;
    int m_trayIconId = 0;
    std::string m_trayTip;
    int m_trayIconSets = 0;
    int m_trayTipSets = 0;
    std::map<int, QIcon> m_icons;
    std::function<void(int)> m_trayHandler;
    TrayHoverFilter* m_hoverFilter = nullptr;
    std::unique_ptr<TrayXcbFilter> m_xcbFilter; // the icon's mouse while modal loops block it

    std::unique_ptr<SoundPlayer> m_sound;

    QTimer* m_calculatorPoll = nullptr;
    std::vector<unsigned long> m_calculatorsBefore;
    std::vector<unsigned long> m_calculatorsKeptOnTop;
    int m_calculatorTries = 0;
};
