/*
 * The hidden main dialog owns the tray icon and the notes map. runModal calls OnInitDialog, which
 * registers the tray handler, adds the icon and loads the notes. It then runs a local event loop
 * until ID_QUIT exits it, and removes the icon. Tray presses flow from OnTrayNotify to
 * ShowTrayMenu to OnCommand. m_trayAdded records whether the icon is in the tray, so that exactly
 * one of runModal and the destructor deletes it.
 */
#include "app/CSabloDlg.h"

#include "app/Globals.h"
#include "app/TimerProcs.h"
#include "notes/NotesFile.h"
#include "platform/Platform.h"
#include "res/Icons.h"
#include "res/MenuBuilder.h"
#include "res/ResourceModule.h"
#include "res/Strings.h"
#include "settings/SettingsStore.h"

#include <QCursor>
#include <QEventLoop>
#include <QMenu>
#include <QPaintEvent>

CSabloDlg::CSabloDlg(Platform& platform, QWidget* parent)
    : QDialog(parent), m_platform(platform)
{
    setWindowTitle(QStringLiteral("Sablo"));
    setWindowIcon(SabloIcon(IDI_APP));
    // The dialog exists for its event handling and tray only and is never shown.
    setAttribute(Qt::WA_DontShowOnScreen);
}

CSabloDlg::~CSabloDlg()
{
    // m_trayAdded is false when the add failed or runModal already removed the icon.
    if (m_trayAdded) m_platform.trayDelete();
}

std::string CSabloDlg::TrayTip()
{
    const QString tip = QString::fromStdString(LoadString(IDS_TRAY_TIP));
    // The tip is cut to 63 UTF-16 units.
    return tip.left(63).toStdString();
}

int CSabloDlg::runModal()
{
    if (!OnInitDialog()) return 0;
    QEventLoop loop;
    // m_loop lets OnCommand end exec(). It is reset afterwards, so a quit command arriving outside
    // the loop does nothing.
    m_loop = &loop;
    const int rc = loop.exec();
    m_loop = nullptr;
    if (m_trayAdded) {
        m_platform.trayDelete();
        m_trayAdded = false;
    }
    return rc;
}

bool CSabloDlg::OnInitDialog()
{
    m_platform.setTrayHandler([this](int msg) { OnTrayNotify(msg); });
    m_trayAdded = m_platform.trayAdd(IDI_APP, TrayTip());
    g_trayIcon = IDI_APP;
    LoadNotesAtStart();
    return true;
}

void CSabloDlg::LoadNotesAtStart()
{
    const DataPaths paths = ComputeDataPaths(m_platform, SharedDataLocation(m_platform));
    // The backup always holds the data file as it was when the program last started.
    m_platform.copyFile(paths.data, paths.backup, false);
    const LoadResult result = LoadNotesFile(paths.data, m_notes);
    // With no data file the notes stay empty and no overdue pass runs.
    if (result.status == LoadResult::Missing) return;
    if (!result.ok()) {
        // Keep the damaged file before any save can overwrite the notes it still holds.
        const std::string kept = KeepDamagedFileAside(paths.data, m_platform.now());
        std::string text = LoadErrorMessage(result, paths.data);
        // kept is empty when no copy could be made, and the message then omits the copy sentence.
        if (!kept.empty()) {
            text += IsEnglishResources() ? "\n\nA copy of the damaged file was kept: "
                                         : "\n\nUne copie du fichier endommagé a été gardée : ";
            text += kept;
        }
        m_platform.messageBox(text, "Sablo", MB_OK | MB_ICONSTOP, this);
        return;
    }
    // The overdue pass runs only after a successful load.
    StartupOverduePass(*this);
}

int CSabloDlg::OnTrayNotify(int mouseMsg)
{
    // While the tray is disabled every message is swallowed.
    if (!g_trayEnabled) return 1;
    switch (mouseMsg) {
    case Platform::TrayLButtonDown:
    case Platform::TrayRButtonDown:
        ShowTrayMenu();
        break;
    default:
        break;
    }
    return 1;
}

void CSabloDlg::ShowTrayMenu()
{
    const MenuTemplate* tmpl = FindMenu(IDR_MENU);
    if (!tmpl) return;
    // Each press rebuilds the menu, so the previous one is deleted first.
    delete m_menu;
    m_menu = BuildPopupMenu(*tmpl, 0, this);
    if (!m_menu) return;
    const bool english = IsEnglishResources();
    // The pause item's wording is chosen from g_paused at every opening.
    SetMenuItemText(m_menu, ID_PAUSE, g_paused
        ? (english ? QStringLiteral("&Resume Sablo") : QStringLiteral("&Réactiver Sablo"))
        : (english ? QStringLiteral("Put Sablo in &pause") : QStringLiteral("Mettre Sablo en &Pause")));
    SetDefaultMenuItem(m_menu, ID_NEW_NOTE);
    QPoint pos = QCursor::pos();
    // The menu opens to the left of the cursor, shifted by its own width.
    pos.rx() -= m_menu->sizeHint().width();
    // Each action's data holds its command id.
    if (QAction* chosen = m_menu->exec(pos)) OnCommand(chosen->data().toInt());
}

void CSabloDlg::OnCommand(int id)
{
    switch (id) {
    case ID_QUIT:
        // exit(0) makes runModal return 0.
        if (m_loop) m_loop->exit(0);
        break;
    default:
        // The other commands come with the windows they open.
        break;
    }
}

void CSabloDlg::paintEvent(QPaintEvent* e)
{
    // Any paint request is consumed and hides the dialog again.
    e->accept();
    hide();
}
