#pragma once
// The hidden main dialog: owns the notes map and the tray icon, receives the
// tray notifications and the menu commands. It is never shown.

#include "core/AppPaths.h"
#include "notes/NotesMap.h"

#include "platform/Platform.h"

#include <QDialog>

#include <memory>

class AgendaSync;
class CMenuWindow;
class Platform;
class SecretStore;
class QEventLoop;
class QFileSystemWatcher;
class QMenu;

class CSabloDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 102, IDR_MENU = 135, IDI_APP = 128, IDS_WEB_PAGE = 32859 };
    enum Command {
        ID_NEW_NOTE = 32775, ID_LIST = 32838, ID_VIEW_ALL = 32777, ID_PRINT_ALL = 32857,
        ID_SEARCH = 32856, ID_CALCULATOR = 32842, ID_CONVERTER = 32850, ID_CALENDAR = 32836,
        ID_NAME_DAY = 32851, ID_WEB_PAGE = 32845, ID_COPY_MAIL = 32840, ID_COPY_WEB = 32841,
        ID_HELP = 32837, ID_PROPERTIES = 32789, ID_PAUSE = 32858, ID_QUIT = 32790
    };

    explicit CSabloDlg(Platform& platform, QWidget* parent = nullptr);
    ~CSabloDlg() override;

    // Runs the initialisation, then the loop, until the quit command. Returns the exit code.
    int runModal();

    NotesMap& notes() { return m_notes; }
    Platform& platform() { return m_platform; }

    // Tray mouse message (the original numbering: 0x0201 left down, ...). Returns 1.
    int OnTrayNotify(int mouseMsg);
    // Another start of Sablo for this user and data file: the notes list, as a right click on
    // the icon of an XEmbed tray; while no tray runs, the window that stands for the icon.
    void OnSecondStart();
    // The window that stands for the icon while no tray runs; null until one was needed.
    CMenuWindow* menuWindow() const { return m_menuWindow.get(); }
    void OnCommand(int id);
    // The program is asked to stop from outside (the session ends, a kill): it ends as the
    // quit command ends it, after keeping the text being typed in any note window.
    void EndSession();

    // The 750 ms chime and icon timer made at start-up, which the dialog re-plans.
    void setChimeTimer(int chimeTimer);
    void OnChimeTimer();
    void OnAlarmTimer();
    // The chime timer sleeps until the next moment something can happen; re-planned
    // after each tick and whenever the pause or a chime setting changes.
    void ReplanChimeTimer();
    // A note window put behind others comes back on top; false when none is on screen.
    bool RaiseHiddenNote();

protected:
    bool OnInitDialog();
    void LoadNotesAtStart();
    // Says once at start where notes or settings cannot be saved, and why.
    void TellUnwritableFolders();
    // Names the texts the last stop kept aside (once).
    void TellKeptUnsavedNotes(const std::string& dataPath);
    void ShowTrayMenu();
    // Menu 135's popup with the pause item labelled for the state; the command is carried out.
    void TrackMenu(const QPoint& pos, bool rightAligned);
    // The icon is in a tray (at start, or in a tray that started later): the tip and the
    // menu for that kind of tray; the window that stood for the icon goes.
    void OnTrayDocked();
    void ShowMenuWindow();
    // The pause item for the pause state, and the gesture hints for the tray in use.
    void LabelMainMenu(QMenu* menu) const;
    void UpdatePauseLabels();
    // A due note, from the alarm watch or the start-up pass.
    void RunExistingNote(const CAlarm& note);
    void ViewAllNotes();
    void OnSingleClickTimeout();
    void stopSingleClickWait();
    void CopyRegistryValueToClipboard(const std::string& value);
    // The quit command: ends every window that waits in a modal loop (the windows opened
    // one after another by a walk included), then the main loop.
    void Quit();
    void paintEvent(QPaintEvent*) override;
    // Takes in the notes another program saved in the data file (another Sablo
    // on the shared folder, sablo-notes): on a change seen by the file-system
    // watch, and at each alarm tick as the fallback (one stat when nothing changed).
    void ReloadChangedNotes();

private:
    void WatchDataFile(const std::string& path);

    Platform& m_platform;
    NotesMap m_notes;
    QMenu* m_menu = nullptr;
    QMenu* m_trayMenu = nullptr;   // the menu a StatusNotifierItem host shows
    std::unique_ptr<CMenuWindow> m_menuWindow;
    int m_singleClickTimer = 0; // platform timer of the single-click wait, 0 when none waits
    QEventLoop* m_loop = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    std::string m_watchedPath;
    bool m_trayAdded = false;
    bool m_quitting = false;
    int m_chimeTimer = 0;
    int m_chimeInterval = 750;
    // The sync with the calendar server of the "Agenda" page.
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<AgendaSync> m_agenda;
};
