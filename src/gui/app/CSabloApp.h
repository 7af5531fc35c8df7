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

    // Another start of Sablo for this user and data file: what a right click on the icon does.
    void OnSecondStart();

private:
    Platform& m_platform;
    CSabloDlg* m_pMainWnd = nullptr;   // while the main dialog runs
};
