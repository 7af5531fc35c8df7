#include "core/AppPaths.h"
#include "core/CommandLine.h"
#include "core/Session.h"
#include "gui/app/CSabloApp.h"
#include "gui/app/SingleInstance.h"
#include "platform/Platform.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/StopSignals.h"
#include "settings/SettingsStore.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Answered before Qt is asked for a display: they need none.
    switch (ReadCommandLine(args)) {
    case CommandLineAction::Help:
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    case CommandLineAction::Version:
        std::fputs(CommandLineVersion().c_str(), stdout);
        return 0;
    case CommandLineAction::Run:
        break;
    }
    // "/Embedding", "-Automation": the process ends at once, before any window or file.
    if (CSabloApp::IsAutomationCommandLine(args)) return 0;

    const SessionEnvironment session = SessionEnvironment::current();
    if (!HasDisplay(session)) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return kNoDisplayExitStatus;
    }
    const std::string qtPlatform = PreferredQtPlatform(session);
    if (!qtPlatform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(qtPlatform));

    QApplication app(argc, argv);
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QtPlatform platform;

    // Settings are read once, before anything else.
    LoadSettings(platform);

    // One Sablo per user and data file: a second start tells the first one and ends.
    CSabloApp sablo(platform);
    SingleInstance instance(
        InstanceSocketName(platform.loginName(), ComputeDataPaths(platform, SharedDataLocation(platform)).data));
    if (instance.start([&sablo] { sablo.OnSecondStart(); }) == SingleInstance::Told) return 0;

    // A logout (signal or session manager), a service manager or kill ends Sablo as its
    // "Quitter" does.
    StopSignals stopSignals([&sablo](int) { sablo.OnStopRequest(); });

    // No installer creates the registry key: the first start does.
    if (!platform.registryKeyExists()) platform.registryCreateKey();

    return sablo.InitInstance(args);
}
