#pragma once
// The application object: start-up in its fixed order, then the hidden main
// dialog's loop, then the end of the process.

#include <string>
#include <vector>

class CSabloDlg;
class Platform;

class CSabloApp {
public:
    explicit CSabloApp(Platform& platform) : m_platform(platform) {}

    // Returns the process exit code.
    int InitInstance(const std::vector<std::string>& args);

    // "/Embedding", "-automation", ...: the process ends at once.
    static bool IsAutomationCommandLine(const std::vector<std::string>& args);

    // Another start of Sablo for this user and data file: the notes list, or the window that
    // stands for the icon while no tray runs.
    void OnSecondStart();
    // A request to stop from outside (a signal): the program ends as its quit command ends it.
    void OnStopRequest();

private:
    Platform& m_platform;
    CSabloDlg* m_pMainWnd = nullptr;   // while the main dialog runs
    bool m_stopRequested = false;      // before the main dialog ran
};
