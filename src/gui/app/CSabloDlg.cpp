#include "gui/app/CSabloDlg.h"
#include "gui/app/CMenuWindow.h"

#include "accessories/DesktopPrograms.h"
#include "core/Globals.h"
#include "gui/print/Printing.h"
#include "alarm/AlarmWatch.h"
#include "browse/NameDays.h"
#include "gui/calendar/CCalendrier.h"
#include "gui/converter/CConvert.h"
#include "gui/nameday/CAfficheFetes.h"
#include "gui/pause/CPause.h"
#include "gui/properties/CMyPropertySheet.h"
#include "alarm/Chime.h"
#include "alarm/TickPlanner.h"
#include "gui/note/CNote.h"
#include "gui/noteslist/CListeNotes.h"
#include "gui/search/CRech.h"
#include "notes/NoteCommands.h"
#include "notes/NotesFile.h"
#include "notes/NotesTransaction.h"
#include "notes/UnsavedNotes.h"
#include "platform/Platform.h"
#include "gui/widgets/DialogFrames.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/MenuBuilder.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"
#include "sync/AgendaSync.h"
#include "sync/SecretStore.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPaintEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <cstdio>
#include <utility>

CSabloDlg::CSabloDlg(Platform& platform, QWidget* parent)
    : QDialog(parent), m_platform(platform)
{
    setWindowTitle(QStringLiteral("Sablo"));
    setWindowIcon(SabloIcon(IDI_APP));
    setAttribute(Qt::WA_DontShowOnScreen);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { ReloadChangedNotes(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { ReloadChangedNotes(); });
    CNote::SetContextMenuHandler([this](QWidget*, const QPoint& pos) { TrackMenu(pos, false); });
    // The commands of a note's context menu, the alarm's messages and every other dialog
    // open above a note kept on top, not hidden behind it, and none can be lost minimised.
    ManageDialogWindows(this);
}

CSabloDlg::~CSabloDlg()
{
    m_agenda.reset();
    CNote::SetContextMenuHandler({});
    m_platform.setTrayMenu(nullptr);
    m_platform.setTrayDockedHandler({});
    stopSingleClickWait();
    if (m_trayAdded) m_platform.trayDelete();
}

namespace {

// Once the program quits, a dialog that is still about to be shown (by code that was
// waiting in one of the ended loops) ends as soon as its loop starts.
class EndDialogsOnShow : public QObject {
public:
    EndDialogsOnShow(QDialog* mainDialog) : QObject(mainDialog), m_main(mainDialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog != m_main && dialog->isWindow())
                QMetaObject::invokeMethod(dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QDialog* m_main;
};

} // namespace

int CSabloDlg::runModal()
{
    if (!OnInitDialog()) return 0;
    // Quit was chosen in a note window of the start-up pass.
    if (m_quitting) return 0;
    QEventLoop loop;
    m_loop = &loop;
    // Start-up measurement: end as soon as the loop runs.
    if (qEnvironmentVariableIsSet("SABLO_QUIT_AFTER_START"))
        QMetaObject::invokeMethod(&loop, [&loop] { loop.exit(0); }, Qt::QueuedConnection);
    const int rc = loop.exec();
    m_loop = nullptr;
    return rc;
}

bool CSabloDlg::OnInitDialog()
{
    m_platform.setTrayHandler([this](int msg) { OnTrayNotify(msg); });
    m_platform.setTrayDockedHandler([this] { OnTrayDocked(); });
    // With no tray the icon waits for one; it docks by itself when one starts.
    const bool inTray = m_platform.trayAdd(IDI_APP, ChimeTrayTip(m_platform.trayKind()));
    m_trayAdded = true;
    g_trayIcon = IDI_APP;
    if (inTray) OnTrayDocked();
    LoadNotesAtStart();
    // The calendar sync starts from the notes loaded, a few seconds later.
    m_secrets = DesktopSecretStore();
    m_agenda = std::make_unique<AgendaSync>(m_platform, m_notes, [this] { return NotesDataPath(m_platform); }, *m_secrets);
    m_agenda->start();
    // Once the notes are loaded: the message's loop runs the timers.
    if (!m_quitting) TellKeptUnsavedNotes(NotesDataPath(m_platform));
    if (!m_quitting && m_platform.trayKind() == Platform::TrayKind::None) {
        // Nothing could be reached but by starting Sablo again: a window stands for the icon.
        ShowMenuWindow();
        m_platform.messageBox(CMenuWindow::NoTrayMessage(), "Sablo", MB_OK | MB_ICONINFORMATION,
                              m_menuWindow.get());
        // The keyboard goes back to the window under the message: without a window manager
        // to hand it back, it would be in no window at all.
        if (m_menuWindow && m_menuWindow->isVisible()) m_menuWindow->activateWindow();
    }
    return true;
}

namespace {

// The hint after the tab of a menu item, which names the item's tray gesture; none when empty.
void SetMenuItemHint(QMenu* menu, int commandId, const QString& hint)
{
    if (QAction* action = FindMenuCommand(menu, commandId)) {
        const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        action->setText(hint.isEmpty() ? text : text + QLatin1Char('\t') + hint);
    }
}

QString PauseLabel()
{
    const bool english = IsEnglishResources();
    return g_paused ? (english ? QStringLiteral("&Resume Sablo") : QStringLiteral("&Réactiver Sablo"))
                    : (english ? QStringLiteral("Put Sablo in &pause") : QStringLiteral("Mettre Sablo en &Pause"));
}

} // namespace

void CSabloDlg::LabelMainMenu(QMenu* menu) const
{
    SetMenuItemText(menu, ID_PAUSE, PauseLabel());
    if (m_platform.trayKind() == Platform::TrayKind::StatusNotifier) {
        // There a double click is three clicks, the right click shows the menu and the middle
        // click makes a note.
        SetMenuItemHint(menu, ID_NEW_NOTE, IsEnglishResources() ? QStringLiteral("(Middle-click)")
                                                                : QStringLiteral("(Clic-milieu)"));
        SetMenuItemHint(menu, ID_LIST, QString());
    }
}

void CSabloDlg::UpdatePauseLabels()
{
    if (m_trayMenu) LabelMainMenu(m_trayMenu);
    if (m_menuWindow) m_menuWindow->setCommandText(ID_PAUSE, PauseLabel());
}

void CSabloDlg::OnTrayDocked()
{
    const Platform::TrayKind tray = m_platform.trayKind();
    m_platform.trayModify(g_trayIcon, ChimeTrayTip(tray));
    if (tray == Platform::TrayKind::StatusNotifier) {
        const MenuTemplate* tmpl = FindMenu(IDR_MENU);
        if (!m_trayMenu && tmpl) {
            m_trayMenu = BuildPopupMenu(*tmpl, 0, this);
            for (QAction* action : m_trayMenu->actions()) {
                if (action->isSeparator()) continue;
                const int id = action->data().toInt();
                // As the clicks on the icon: nothing while a window that takes them away is open.
                // From the event loop: the host waits for the answer to its click, which must
                // not wait for the window the command opens.
                connect(action, &QAction::triggered, this, [this, id] {
                    if (g_trayEnabled && !m_quitting) OnCommand(id);
                }, Qt::QueuedConnection);
            }
            connect(m_trayMenu, &QMenu::aboutToShow, this, [this] { LabelMainMenu(m_trayMenu); });
        }
        if (m_trayMenu) {
            LabelMainMenu(m_trayMenu);
            m_platform.setTrayMenu(m_trayMenu);
        }
    }
    // The icon is there now: the window that stood for it is no longer needed.
    if (m_menuWindow) m_menuWindow->hide();
}

void CSabloDlg::ShowMenuWindow()
{
    if (m_quitting) return;
    if (!m_menuWindow)
        m_menuWindow = std::make_unique<CMenuWindow>([this](int id) { OnCommand(id); });
    m_menuWindow->setCommandText(ID_PAUSE, PauseLabel());
    m_menuWindow->show();
    m_menuWindow->raise();
    m_menuWindow->activateWindow();
}

void CSabloDlg::OnSecondStart()
{
    if (m_platform.trayKind() == Platform::TrayKind::None) {
        ShowMenuWindow();
        return;
    }
    if (g_trayEnabled && !m_quitting) OnCommand(ID_LIST);
}

void CSabloDlg::TellUnwritableFolders()
{
    // Once, before the user types a note that cannot be saved or changes a setting that
    // cannot be kept (a read-only home, a full disk): one message for both folders.
    std::string text = DataFolderProblemAtStart(m_platform);
    if (const std::string settings = SettingsFolderProblemAtStart(m_platform); !settings.empty())
        text += (text.empty() ? "" : "\n\n") + settings;
    if (!text.empty())
        m_platform.messageBox(text, "Sablo", MB_OK | MB_ICONEXCLAMATION, this);
}

void CSabloDlg::LoadNotesAtStart()
{
    const DataPaths paths = ComputeDataPaths(m_platform, SharedDataLocation(m_platform));
    NotesFileStamp read;
    const LoadResult result = LoadNotesFileTracked(paths.data, m_notes, &read);
    WatchDataFile(paths.data);
    if (result.status == LoadResult::Missing) {
        TellUnwritableFolders();
        return;
    }
    if (result.ok()) {
        // The backup holds the data file as it was when the program last started; only a
        // file that loaded whole replaces it, so a damaged file never takes the place of
        // the last good copy. Nothing has written the file since it was read.
        m_platform.copyFile(paths.data, paths.backup, false);
        // Before the overdue notes open: the user learns first that a save cannot be kept.
        TellUnwritableFolders();
        StartupOverduePass(m_platform, m_notes, [this](const CAlarm& note) { RunExistingNote(note); });
        return;
    }
    // Keep the damaged file before any save can overwrite the notes it still holds.
    const std::string kept = KeepDamagedFileAside(paths.data, m_platform.now());
    std::string text = LoadErrorMessage(result, paths.data);
    if (!kept.empty()) {
        // The copy holds what the file held: saves may now replace the file with the
        // notes that could be read.
        RememberNotesFileStamp(paths.data, read);
        text += IsEnglishResources() ? "\n\nA copy of the damaged file was kept: "
                                     : "\n\nUne copie du fichier endommagé a été gardée : ";
        text += kept;
    } else {
        // No copy: the file itself is the only one left, and no save may replace it.
        MarkDataFileUnwritable(paths.data);
        text += "\n\n" + UnwritableDataFileMessage(paths.data);
    }
    m_platform.messageBox(text, "Sablo", MB_OK | MB_ICONSTOP, this);
    TellUnwritableFolders();
}

void CSabloDlg::TellKeptUnsavedNotes(const std::string& dataPath)
{
    const std::vector<std::string> kept = TakeUnsavedNoteFiles(dataPath);
    if (!kept.empty())
        m_platform.messageBox(UnsavedNotesMessage(kept), "Sablo", MB_OK | MB_ICONINFORMATION, this);
}

int CSabloDlg::OnTrayNotify(int mouseMsg)
{
    if (g_trayEnabled) {
        switch (mouseMsg) {
        case Platform::TrayLButtonDown:
            if (m_platform.ctrlDown()) {
                OnCommand(ID_COPY_MAIL);
            } else if (m_platform.shiftDown()) {
                OnCommand(ID_COPY_WEB);
            } else {
                // The menu waits for the double-click time: a click that turns out to be
                // the first half of a double click shows no menu.
                stopSingleClickWait();
                m_singleClickTimer = m_platform.setTimer(m_platform.doubleClickMs(), [this] {
                    stopSingleClickWait(); // fires once
                    OnSingleClickTimeout();
                });
                if (!m_singleClickTimer) // no timer to wait with: the click is a single one
                    OnSingleClickTimeout();
            }
            break;
        case Platform::TrayLDoubleClick:
        case Platform::TrayRDoubleClick:
            // The pending single click (its timer may fire while the note is open) learns
            // that it was the first half of this double click.
            if (m_singleClickTimer) g_doubleClickSeen = true;
            OnCommand(ID_NEW_NOTE);
            break;
        case Platform::TrayMButtonDown:
            // A StatusNotifierItem host has no double click of its own: the middle click
            // makes the note. An XEmbed tray keeps the double click.
            if (m_platform.trayKind() == Platform::TrayKind::StatusNotifier) OnCommand(ID_NEW_NOTE);
            break;
        case Platform::TrayRButtonDown:
            if (m_platform.trayKind() == Platform::TrayKind::StatusNotifier) {
                // A host that draws no menu of its own asks the item to show it.
                stopSingleClickWait();
                ShowTrayMenu();
                break;
            }
            OnCommand(ID_LIST);
            return 1;
        default:
            break;
        }
    }
    // Even a mere mouse-over brings a hidden note back.
    if (!g_noteVisible && RaiseHiddenNote()) g_noteVisible = true;
    return 1;
}

void CSabloDlg::stopSingleClickWait()
{
    if (m_singleClickTimer) {
        m_platform.killTimer(std::exchange(m_singleClickTimer, 0));
    }
}

void CSabloDlg::OnSingleClickTimeout()
{
    if (g_doubleClickSeen) {
        g_doubleClickSeen = false;
        return;
    }
    // A window that takes the tray clicks away (a due note) opened while the click waited:
    // the click is dropped, as it would be had it come a moment later.
    if (!g_trayEnabled || m_quitting)
        return;
    ShowTrayMenu();
}

void CSabloDlg::ShowTrayMenu()
{
    TrackMenu(QCursor::pos(), true);
}

void CSabloDlg::TrackMenu(const QPoint& pos, bool rightAligned)
{
    const MenuTemplate* tmpl = FindMenu(IDR_MENU);
    if (!tmpl) return;
    delete m_menu;
    m_menu = BuildPopupMenu(*tmpl, 0, this);
    if (!m_menu) return;
    LabelMainMenu(m_menu);
    if (rightAligned) SetDefaultMenuItem(m_menu, ID_NEW_NOTE);
    QPoint at = pos;
    if (rightAligned) at.rx() -= m_menu->sizeHint().width();
    if (QAction* chosen = m_menu->exec(at)) OnCommand(chosen->data().toInt());
}

void CSabloDlg::OnCommand(int id)
{
    switch (id) {
    case ID_NEW_NOTE:
        if (m_quitting) break;
        RunNoteWindow(m_platform, m_notes, NoteWindowMode::New);
        break;
    case ID_VIEW_ALL:
        ViewAllNotes();
        break;
    case ID_PAUSE:
        PauseCommand(m_platform, this);
        RefreshTrayIcon(m_platform);
        ReplanChimeTimer();
        UpdatePauseLabels();
        break;
    case ID_LIST:
        if (m_quitting) break;
        if (m_notes.empty())
            m_platform.messageBox(LoadString(32841), "Sablo", MB_OK, this);
        else
            RunNotesList(m_platform, m_notes);
        break;
    case ID_SEARCH:
        if (m_quitting) break;
        SearchNotes(m_platform, m_notes, nullptr, SearchCaller::Menu);
        break;
    case ID_PRINT_ALL: {
        std::vector<const CAlarm*> notes;
        notes.reserve(m_notes.size());
        for (const auto& entry : m_notes) notes.push_back(&entry.second);
        PrintAllNotes(this, notes, m_platform);
        break;
    }
    case ID_CALCULATOR:
        StartCalculator(m_platform, this);
        break;
    case ID_WEB_PAGE:
        OpenWebPage(m_platform, LoadString(IDS_WEB_PAGE), this);
        break;
    case ID_COPY_MAIL:
        CopyRegistryValueToClipboard("email");
        break;
    case ID_COPY_WEB:
        CopyRegistryValueToClipboard("Web");
        break;
    case ID_CALENDAR:
        RunCalendar(m_platform, this);
        break;
    case ID_CONVERTER:
        RunConverter(m_platform, this);
        break;
    case ID_PROPERTIES:
        // What the sheet applies reaches the tray icon and the chime planner at once.
        RunPropertySheet(m_platform, this, [this] {
            RefreshTrayIcon(m_platform);
            ReplanChimeTimer();
        });
        break;
    case ID_NAME_DAY:
        OpenNameDayWindow(m_platform, this);
        break;
    case ID_HELP:
        OpenHelpPage(m_platform, 0, this);
        break;
    case ID_QUIT:
        Quit();
        break;
    default:
        // The other commands come with the windows they open.
        break;
    }
}

void CSabloDlg::Quit()
{
    if (!m_quitting) {
        m_quitting = true;
        stopSingleClickWait();
        qApp->installEventFilter(new EndDialogsOnShow(this));
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog != this && dialog->isVisible())
            dialog->reject();
    }
    if (m_loop) m_loop->exit(0);
}

void CSabloDlg::EndSession()
{
    if (!m_quitting) {
        // Nothing can be asked any more: a save of the note could stop on a question. What was
        // typed goes into a file of its own; the data file stays as the last save wrote it.
        const std::string dataPath = NotesDataPath(m_platform);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* note = qobject_cast<CNote*>(w);
            if (!note || !note->isVisible()) continue;
            const std::string text = note->unsavedText();
            if (text.empty()) continue;
            const std::string kept = KeepUnsavedNoteText(dataPath, text, m_platform.now());
            std::fprintf(stderr, "Sablo: %s\n",
                         kept.empty() ? "the text of a note being written could not be kept"
                                      : ("the text of a note being written is kept in " + kept).c_str());
        }
    }
    // An open menu runs a loop of its own, which the quit does not end.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
    Quit();
}

void CSabloDlg::RunExistingNote(const CAlarm& note)
{
    if (m_quitting) return;
    RunNoteWindow(m_platform, m_notes, NoteWindowMode::Edit, &note);
}

void CSabloDlg::ViewAllNotes()
{
    m_notes.ForEachNote([this](const std::string&, const CAlarm& note) {
        if (m_quitting) return false;
        RunNoteWindow(m_platform, m_notes, NoteWindowMode::View, &note);
        return true;
    });
}

bool CSabloDlg::RaiseHiddenNote()
{
    CNote* note = CNote::OnScreen();
    if (!note) return false;
    note->ShowAgain();
    return true;
}

void CSabloDlg::setChimeTimer(int chimeTimer)
{
    m_chimeTimer = chimeTimer;
    m_chimeInterval = kChimeTickMs;
}

void CSabloDlg::OnChimeTimer()
{
    if (m_quitting) return;
    ChimeTick(m_platform);
    ReplanChimeTimer();
}

void CSabloDlg::OnAlarmTimer()
{
    if (m_quitting) return;
    const auto nameDayCheck = [this](int day, int hour, int minute) {
        DailyNameDayCheck(day, hour, minute, m_platform.userLocaleName(), [this] {
            CAfficheFetes dialog(m_platform, this);
            dialog.exec();
        });
    };
    ReloadChangedNotes();
    AlarmWatchTick(m_platform, m_notes, [this](const CAlarm& note) { RunExistingNote(note); }, nameDayCheck, [this] { return RaiseHiddenNote(); });
}

void CSabloDlg::WatchDataFile(const std::string& path)
{
    if (path == m_watchedPath) {
        // A save by rename replaces the file: watch the new one.
        if (!m_watcher->files().contains(QString::fromStdString(path)))
            m_watcher->addPath(QString::fromStdString(path));
        return;
    }
    if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    m_watchedPath = path;
    const QString file = QString::fromStdString(path);
    m_watcher->addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file)) m_watcher->addPath(file);
}

void CSabloDlg::ReloadChangedNotes()
{
    if (m_quitting) return;
    const std::string path = NotesDataPath(m_platform);
    WatchDataFile(path);
    // The notes map is replaced as a whole; open note windows keep their own
    // copy of their fields, and a note removed elsewhere comes back when its
    // window saves it.
    ReloadNotesIfChanged(m_notes, path);
}

void CSabloDlg::ReplanChimeTimer()
{
    if (!m_chimeTimer) return;
    const std::int64_t ms = m_platform.nowMs();
    const int delay = NextChimeTimerDelayMs(static_cast<std::time_t>(ms / 1000), static_cast<int>(ms % 1000));
    // The timer is periodic: an unchanged delay needs no re-arming.
    if (delay == m_chimeInterval) return;
    m_chimeInterval = delay;
    m_platform.setTimerInterval(m_chimeTimer, delay);
}

void CSabloDlg::CopyRegistryValueToClipboard(const std::string& value)
{
    std::string text = m_platform.registryRead(value).value_or(std::string());
    // The value is read into a 256-byte buffer: at most 255 characters.
    text = QString::fromStdString(text).left(255).toStdString();
    switch (m_platform.setClipboardText(text)) {
    case 0:
        break;
    case 1:
        m_platform.messageBox("Cannot open the Clipboard", "Sablo", MB_OK, this);
        break;
    case 2:
        m_platform.messageBox("Cannot empty the Clipboard", "Sablo", MB_OK, this);
        break;
    default:
        m_platform.messageBox("Unable to set Clipboard data", "Sablo", MB_OK, this);
        break;
    }
}

void CSabloDlg::paintEvent(QPaintEvent* e)
{
    e->accept();
    hide();
}
