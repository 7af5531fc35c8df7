#include "gui/app/CSabloApp.h"
#include "platform/Platform.h"
#include "platform/qt/QtPlatform.h"
#include "settings/SettingsStore.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QtPlatform platform;

    // Settings are read once, before anything else.
    LoadSettings(platform);
    // No installer creates the registry key: the first start does.
    if (!platform.registryKeyExists()) platform.registryCreateKey();

    std::vector<std::string> args(argv + 1, argv + argc);
    CSabloApp sablo(platform);
    return sablo.InitInstance(args);
}
