/*
 * Runs the start in a fixed order: an automation command line ends it at once, then resources and
 * translations load, the data file is prepared, two timers start and the main dialog's loop runs.
 * A stop request reaches the dialog while m_pMainWnd points to it, and is otherwise kept in
 * m_stopRequested.
 */
#include "gui/app/CSabloApp.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "gui/app/CSabloDlg.h"
#include "platform/Platform.h"
#include "res/QtTranslations.h"
#include "res/ResourceModule.h"
#include "settings/SettingsStore.h"

#include <QString>

bool CSabloApp::IsAutomationCommandLine(const std::vector<std::string>& args)
{
    for (const std::string& a : args) {
        // Only words of two or more characters led by '/' or '-' count; "/EMBEDDING" matches,
        // "Embedding" without a sign does not.
        if (a.size() < 2 || (a[0] != '/' && a[0] != '-')) continue;
        const QString word = QString::fromStdString(a.substr(1));
        if (word.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0
            || word.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CSabloApp::InitInstance(const std::vector<std::string>& args)
{
    if (IsAutomationCommandLine(args)) return 0;

    // The first candidate that loads wins; when none loads, the start goes on.
    for (const std::string& module : ResourceModuleCandidates(m_platform, isFrenchLocale))
        if (LoadResourceLibrary(module)) break;
    InstallQtTranslations();

    const DataPaths startPaths = ComputeDataPaths(m_platform, SharedDataLocation(m_platform));
    // An installed program keeps the notes in the user's data folder, made at first start.
    MakeUserDataFolder(m_platform);

    // A legacy file takes the data file's name when there is none yet.
    m_platform.moveFile(startPaths.legacy, startPaths.data);

    CSabloDlg dlg(m_platform);
    const int chime = m_platform.setTimer(750, [&dlg] { dlg.OnChimeTimer(); });
    if (!chime) {
        m_platform.messageBox("Pb Timer1", "Sablo", MB_OK);
        return 0;
    }
    const int watch = m_platform.setTimer(5000, [&dlg] { dlg.OnAlarmTimer(); });
    // The chime timer already runs, so it is killed before the early return.
    if (!watch) {
        m_platform.messageBox("Pb Timer2", "Sablo", MB_OK);
        m_platform.killTimer(chime);
        return 0;
    }
    dlg.setChimeTimer(chime);
    m_pMainWnd = &dlg;
    // A stop that came before this point ends the run without entering the loop.
    const int rc = m_stopRequested ? 0 : dlg.runModal();
    m_pMainWnd = nullptr;
    m_platform.killTimer(watch);
    m_platform.killTimer(chime);
    return rc;
}

void CSabloApp::OnStopRequest()
{
    if (m_pMainWnd)
        m_pMainWnd->EndSession();
    else
        m_stopRequested = true;
}

void CSabloApp::OnSecondStart()
{
    if (m_pMainWnd) m_pMainWnd->OnSecondStart();
}
