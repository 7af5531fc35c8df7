#include "platform/qt/QtPlatform.h"

#include "core/AppPaths.h"

#include "platform/FileOps.h"
#include "platform/qt/CalculatorWindows.h"
#include "platform/qt/RegistryFile.h"
#include "platform/qt/TrayHoverFilter.h"
#include "platform/qt/TrayWatch.h"
#include "gui/widgets/DialogFrames.h"
#include "gui/widgets/Icons.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kMinTimerPeriodMs = 10;
constexpr int kCalculatorPollMs = 250;
constexpr int kCalculatorPollTries = 40; // 10 s for the calculator to show its window
// A StatusNotifierWatcher that appears is asked whether it knows the icon after this long,
// then again after each new registration, a few times.
constexpr int kFirstRegistrationCheckMs = 500;
constexpr int kRegistrationRecheckMs = 1000;
constexpr int kRegistrationTries = 5;

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}


} // namespace

QtPlatform::QtPlatform()
    : openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      findTray([] { return TrayWatch::running(); }),
      m_sound(std::make_unique<SoundPlayer>())
{
}

QtPlatform::~QtPlatform()
{
    if (m_hoverFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_hoverFilter);
    if (m_xcbFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_xcbFilter.get());
    m_tray.reset();
}

// --- clock and message boxes -----------------------------------------------------------

std::time_t QtPlatform::now() const
{
    return std::time(nullptr);
}

std::int64_t QtPlatform::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

// A message box centred over its owner's window, as Qt places it, but from the owner's own
// geometry: just after a window manager (openbox) framed a window, what Qt knows of that
// window's frame and global position may be wrong for a while (a 1x1 frame, a position of
// (0,0)), and the box went towards the screen's top-left corner instead.
class OwnedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);   // sizes the box and places it
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (event->spontaneous() || !owner || !owner->isVisible())
            return;
        QRect frame(pos(), frameGeometry().size());
        frame.moveCenter(owner->geometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
            frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
        }
        move(frame.topLeft());
    }
};

}   // namespace

int QtPlatform::messageBox(const std::string& text, const std::string& caption, unsigned style,
                           QObject* owner)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & 0xF0u) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    const unsigned buttons = style & 0xFu;
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == MB_OKCANCEL)
        set = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == MB_YESNO)
        set = QMessageBox::Yes | QMessageBox::No;

    QWidget* parent = qobject_cast<QWidget*>(owner);
    OwnedMessageBox box(icon, QString::fromUtf8(caption), QString::fromUtf8(text), set, parent);
    // The buttons of a dialog only, and the width the window manager needs to show the caption.
    box.setWindowFlags(DialogWindowFlags(true, true));
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleRoomWidth(box.windowTitle()), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    if (!parent) // the program has no window of its own on screen: the box must not hide
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: break;
    }
    // Closed another way: the answer that declines.
    return buttons == MB_OKCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
}

// --- timers -------------------------------------------------------------------------------

// Qt never delivers a timer's timeout again while a slot of that timeout is still running, so
// a procedure that opens a modal loop (the alarm watch opens note windows, the pause reminder
// and the name-day window) would never be called again from that loop. The timeout therefore
// only queues the call: the procedure runs from the event loop as its own event, and its timer
// is free to fire again in every loop the procedure opens, which calls it again.
int QtPlatform::setTimer(int periodMs, std::function<void()> proc)
{
    if (!QCoreApplication::instance() || !proc)
        return 0;
    const int id = m_nextTimerId++;
    auto* timer = new QTimer(&m_context);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::max(periodMs, kMinTimerPeriodMs));
    // Each queued call holds the procedure: the timer may be killed while the procedure runs.
    auto shared = std::make_shared<std::function<void()>>(std::move(proc));
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id, shared] {
        QMetaObject::invokeMethod(&m_context, [this, id, shared] {
            // Killed or stopped since its timeout: it is not called, as after a stop.
            const auto it = m_timers.find(id);
            if (it == m_timers.end() || !it->second->isActive())
                return;
            (*shared)();
        }, Qt::QueuedConnection);
    });
    timer->start();
    m_timers[id] = timer;
    return id;
}

void QtPlatform::killTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // No procedure runs inside the timer's own signal (it only queues the call): the timer
    // can go at once, even when its procedure is the caller.
    delete it->second;
    m_timers.erase(it);
}

void QtPlatform::setTimerInterval(int id, int periodMs)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (periodMs <= 0)
        it->second->stop();
    else
        it->second->start(std::max(periodMs, kMinTimerPeriodMs));
}

// --- tray -----------------------------------------------------------------------------------

const QIcon& QtPlatform::icon(int iconId)
{
    auto it = m_icons.find(iconId);
    if (it == m_icons.end())
        it = m_icons.emplace(iconId, SabloIcon(iconId)).first;
    return it->second;
}

bool QtPlatform::trayAdd(int iconId, const std::string& tip)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    m_trayIconId = iconId;
    m_trayTip = tip;
    if (!m_tray) {
        const TrayKind kind = findTray();
        if (kind == TrayKind::None) {
            // Made now, the icon could never move to a StatusNotifierItem host that starts
            // later (Qt decides once): it is made when a tray starts.
            m_trayWaiting = true;
            watchTrays();
            return false;
        }
        makeTrayIcon(kind);
        return true;
    }
    m_tray->setIcon(icon(iconId));
    m_tray->setToolTip(QString::fromUtf8(tip));
    ++m_trayIconSets;
    ++m_trayTipSets;
    m_tray->show();
    return true;
}

void QtPlatform::makeTrayIcon(TrayKind kind)
{
    m_tray = std::make_unique<QSystemTrayIcon>();
    QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, &m_context,
        [this](QSystemTrayIcon::ActivationReason reason) {
            int msg = 0;
            switch (reason) {
            case QSystemTrayIcon::Trigger: msg = TrayLButtonDown; break;
            case QSystemTrayIcon::DoubleClick: msg = TrayLDoubleClick; break;
            case QSystemTrayIcon::Context: msg = TrayRButtonDown; break;
            case QSystemTrayIcon::MiddleClick: msg = TrayMButtonDown; break;
            default: return; // unknown reasons mean nothing here
            }
            const auto deliver = [this, msg] {
                if (m_trayHandler) {
                    auto handler = m_trayHandler; // the handler may replace itself
                    handler(msg);
                }
            };
            // A host's click is a D-Bus call that waits for its answer: the handler, which
            // may run a window, runs from the event loop once the call is answered.
            if (m_trayKind == TrayKind::StatusNotifier)
                QMetaObject::invokeMethod(&m_context, deliver, Qt::QueuedConnection);
            else
                deliver();
        });
    m_trayKind = kind;
    m_trayWaiting = false;
    m_tray->setIcon(icon(m_trayIconId));
    m_tray->setToolTip(QString::fromUtf8(m_trayTip));
    ++m_trayIconSets;
    ++m_trayTipSets;
    // On an XEmbed tray a context menu would take the right click, which is the program's.
    if (kind == TrayKind::StatusNotifier && m_trayMenu)
        m_tray->setContextMenu(m_trayMenu);
    m_tray->show();
    if (kind == TrayKind::StatusNotifier) {
        watchTrays(); // for a watcher that starts again
    } else {
        // Qt docks the icon again in an XEmbed tray that restarts.
        delete m_trayWatch;
        m_trayWatch = nullptr;
    }
}

void QtPlatform::watchTrays()
{
    if (!m_trayWatch)
        m_trayWatch = new TrayWatch([this] { onTrayWatch(); }, &m_context);
}

void QtPlatform::onTrayWatch()
{
    if (m_trayWaiting) {
        const TrayKind kind = findTray();
        if (kind == TrayKind::None)
            return;
        makeTrayIcon(kind);
        if (m_trayDocked) {
            auto docked = m_trayDocked;
            docked();
        }
        return;
    }
    if (!m_tray || m_trayKind != TrayKind::StatusNotifier)
        return;
    if (!m_registrationCheck) {
        m_registrationCheck = new QTimer(&m_context);
        m_registrationCheck->setSingleShot(true);
        QObject::connect(m_registrationCheck, &QTimer::timeout, &m_context, [this] { checkItemRegistered(); });
    }
    m_registrationTries = 0;
    m_registrationCheck->start(kFirstRegistrationCheckMs);
}

void QtPlatform::checkItemRegistered()
{
    if (!m_tray || m_trayKind != TrayKind::StatusNotifier || TrayWatch::itemRegistered())
        return;
    // Qt's own attempt came before the new watcher could take it: hiding and showing the icon
    // registers it again.
    m_tray->hide();
    m_tray->show();
    if (++m_registrationTries < kRegistrationTries)
        m_registrationCheck->start(kRegistrationRecheckMs);
}

bool QtPlatform::trayModify(int iconId, const std::string& tip)
{
    if (!m_tray && !m_trayWaiting)
        return false;
    // Called at every tick of the animation timer: only a change reaches the tray.
    if (iconId != m_trayIconId) {
        m_trayIconId = iconId;
        if (m_tray) {
            m_tray->setIcon(icon(iconId));
            ++m_trayIconSets;
        }
    }
    if (tip != m_trayTip) {
        m_trayTip = tip;
        if (m_tray) {
            m_tray->setToolTip(QString::fromUtf8(tip));
            ++m_trayTipSets;
        }
    }
    return true;
}

bool QtPlatform::trayDelete()
{
    if (!m_tray && !m_trayWaiting)
        return false;
    if (m_tray)
        m_tray->hide();
    m_tray.reset();
    m_trayKind = TrayKind::None;
    m_trayWaiting = false;
    delete m_trayWatch;
    m_trayWatch = nullptr;
    m_trayIconId = 0;
    m_trayTip.clear();
    return true;
}

void QtPlatform::setTrayDockedHandler(std::function<void()> handler)
{
    m_trayDocked = std::move(handler);
}

void QtPlatform::setTrayMenu(QMenu* menu)
{
    m_trayMenu = menu;
    if (m_tray && m_trayKind == TrayKind::StatusNotifier)
        m_tray->setContextMenu(menu);
}

void QtPlatform::setTrayHandler(std::function<void(int)> handler)
{
    m_trayHandler = std::move(handler);
    if (!m_hoverFilter && QCoreApplication::instance()) {
        m_hoverFilter = new TrayHoverFilter([this] {
            if (m_trayHandler) {
                auto handler = m_trayHandler;
                handler(TrayMove);
            }
        }, &m_context);
        QCoreApplication::instance()->installEventFilter(m_hoverFilter);
    }
    if (!m_xcbFilter && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Reported from the event loop, not from inside the X event's dispatch: the handler
        // may run a menu or a window.
        m_xcbFilter = std::make_unique<TrayXcbFilter>([this](int msg) {
            QMetaObject::invokeMethod(&m_context, [this, msg] {
                if (m_trayHandler) {
                    auto handler = m_trayHandler;
                    handler(msg);
                }
            }, Qt::QueuedConnection);
        });
        QCoreApplication::instance()->installNativeEventFilter(m_xcbFilter.get());
    }
}

// --- sound ---------------------------------------------------------------------------------

QtPlatform::SoundSource QtPlatform::resolveSound(const std::string& nameOrPath,
                                                 std::string& what) const
{
    std::error_code ec;
    if (nameOrPath.empty())
        return SoundSource::None;
    if (nameOrPath.find('/') != std::string::npos) {
        if (!fs::is_regular_file(nameOrPath, ec))
            return SoundSource::None;
        what = nameOrPath;
        return SoundSource::File;
    }
    // A bare name: where the shipped files are, then the settings folder.
    std::vector<std::string> candidates = ProgramFileCandidates(*this, nameOrPath);
    candidates.push_back((fs::path(windowsDir()) / nameOrPath).string());
    for (const std::string& candidate : candidates) {
        if (fs::is_regular_file(candidate, ec)) {
            what = candidate;
            return SoundSource::File;
        }
    }
    what = nameOrPath;
    return SoundSource::ThemeEvent;
}

std::string QtPlatform::soundFile(const std::string& nameOrPath) const
{
    std::string what;
    return resolveSound(nameOrPath, what) == SoundSource::File ? what : std::string();
}

bool QtPlatform::playSoundAsync(const std::string& nameOrPath)
{
    std::string what;
    switch (resolveSound(nameOrPath, what)) {
    case SoundSource::File: return m_sound->playAsync(SoundPlayer::Kind::File, what);
    case SoundSource::ThemeEvent: return m_sound->playAsync(SoundPlayer::Kind::ThemeEvent, what);
    default: return false;
    }
}

bool QtPlatform::playSoundBlocking(const std::string& nameOrPath)
{
    std::string what;
    switch (resolveSound(nameOrPath, what)) {
    case SoundSource::File: return m_sound->playBlocking(SoundPlayer::Kind::File, what);
    case SoundSource::ThemeEvent:
        return m_sound->playBlocking(SoundPlayer::Kind::ThemeEvent, what);
    default: return false;
    }
}

void QtPlatform::beep()
{
    QApplication::beep();
}

// --- places and names ------------------------------------------------------------------------

namespace {

// $XDG_CONFIG_HOME (default ~/.config) without its trailing slashes; empty for "/".
std::string configHome()
{
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config");
}

}   // namespace

std::string QtPlatform::windowsDir() const
{
    return configHome() + "/sablo";
}

std::string QtPlatform::autostartDir() const
{
    return configHome() + "/autostart";
}

std::string QtPlatform::userDataDir() const
{
    return XdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/sablo";
}

std::string QtPlatform::programPath() const
{
    static const std::string path = [] {
        std::error_code ec;
        fs::path p = fs::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : p.string();
    }();
    return path;
}

std::string QtPlatform::xDrive() const
{
    const char* env = std::getenv("SABLO_X_DRIVE");
    return withoutTrailingSlashes(env && *env ? std::string(env) : std::string("/mnt/x"));
}

std::string QtPlatform::loginName() const
{
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string QtPlatform::userLocaleName() const
{
    return QLocale::system().name().toStdString();
}

// --- registry stand-in ---------------------------------------------------------------------

std::string QtPlatform::registryPath() const
{
    return windowsDir() + "/registry";
}

std::optional<std::string> QtPlatform::registryRead(const std::string& value) const
{
    return RegistryFile(registryPath()).read(value);
}

bool QtPlatform::registryWrite(const std::string& value, const std::string& data)
{
    return RegistryFile(registryPath()).write(value, data);
}

bool QtPlatform::registryKeyExists() const
{
    return RegistryFile(registryPath()).exists();
}

bool QtPlatform::registryCreateKey()
{
    return RegistryFile(registryPath()).create();
}

// --- files -----------------------------------------------------------------------------------

bool QtPlatform::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    return FileOps::copyFile(from, to, failIfExists);
}

bool QtPlatform::moveFile(const std::string& from, const std::string& to)
{
    return FileOps::moveFile(from, to);
}

bool QtPlatform::fileExists(const std::string& path) const
{
    return FileOps::fileExists(path);
}

// --- shell, help, calculator ------------------------------------------------------------------

bool QtPlatform::shellOpen(const std::string& target)
{
    const QString text = QString::fromUtf8(target).trimmed();
    if (text.isEmpty())
        return false;
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return openUrl(QUrl(QStringLiteral("http://") + text));
    // A scheme of two letters or more ("C:" is a drive, not a scheme).
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    const std::string utf8 = text.toStdString();
    if (utf8[0] != '/' && std::regex_search(utf8, scheme)) {
        QUrl url(text);
        return url.isValid() && openUrl(url);
    }
    std::error_code ec;
    const fs::path path = fs::absolute(fs::path(utf8), ec);
    if (ec || !fs::exists(path, ec))
        return false;
    if (IsProgramFile(path.string())) {
        return QProcess::startDetached(QString::fromStdString(path.string()), {},
                                       QString::fromStdString(path.parent_path().string()));
    }
    return openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

bool QtPlatform::showHelp(int context)
{
    const std::string page = FindProgramFile(*this, "Sablo.html");
    if (!fileExists(page))
        return false;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
    if (context != 0)
        url.setFragment(QString::number(context));
    return openUrl(url);
}

bool QtPlatform::startCalculatorOnTop()
{
    QString program;
    for (const std::string& name : CalculatorWindows::candidates()) {
        program = QStandardPaths::findExecutable(QString::fromStdString(name));
        if (!program.isEmpty())
            break;
    }
    if (program.isEmpty())
        return false;
    // The calculator windows already open, seen before the new one can show.
    std::vector<unsigned long> before = CalculatorWindows::find();
    if (!QProcess::startDetached(program, {}))
        return false;

    // The window comes some time after the start: look for it without blocking the program.
    // Every calculator window is kept on top, those open before included; the search ends
    // once a calculator window that was not there before the start shows.
    m_calculatorsBefore = std::move(before);
    m_calculatorTries = 0;
    if (!m_calculatorPoll) {
        m_calculatorPoll = new QTimer(&m_context);
        m_calculatorPoll->setInterval(kCalculatorPollMs);
        QObject::connect(m_calculatorPoll, &QTimer::timeout, &m_context, [this] {
            const std::vector<unsigned long> now = CalculatorWindows::find();
            CalculatorWindows::keepOnTop(now);
            for (unsigned long w : now)
                if (std::find(m_calculatorsKeptOnTop.begin(), m_calculatorsKeptOnTop.end(), w) ==
                    m_calculatorsKeptOnTop.end())
                    m_calculatorsKeptOnTop.push_back(w);
            if (CalculatorWindows::hasNewWindow(m_calculatorsBefore, now) ||
                ++m_calculatorTries >= kCalculatorPollTries)
                m_calculatorPoll->stop();
        });
    }
    m_calculatorPoll->start();
    return true;
}

// --- clipboard and keyboard --------------------------------------------------------------------

int QtPlatform::setClipboardText(const std::string& text)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return 1;
    const QString value = QString::fromUtf8(text);
    clipboard->setText(value);
    return clipboard->text() == value ? 0 : 3;
}

std::optional<std::string> QtPlatform::clipboardText() const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text().toStdString();
}

bool QtPlatform::shiftDown() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

bool QtPlatform::ctrlDown() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

int QtPlatform::doubleClickMs() const
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}
